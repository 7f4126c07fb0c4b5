/*
 * Checks how the editor picks, limits and records its size. Each test builds a KorvelProcessor,
 * sometimes seeds the "guiScale" property of its parameter tree, and opens an editor through
 * openEditor. It then reads back the bounds, the stored scale and the look-and-feel scale, and
 * counts tree or host callbacks. Wherever the stored scale is checked, it must equal the float
 * width / 400 widened to double, so a width of 420 gives 1.049999952316284. Further tests cover a
 * second editor, reopening, and a restore from saved state, where the scale comes back as text.
 */
#include "EditorTestHelpers.h"
#include "common/ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace korvel::test;

namespace
{
// Property name shared by every test here; seeded values are only read if it matches the key the
// editor writes in the processor's state tree.
const juce::Identifier guiScaleId { "guiScale" };

// One row of the FirstSize table: the value seeded into the tree, and the editor size and
// tree-write count it should produce.
struct FirstSizeCase
{
    const char* name;
    juce::var stored; // void: no "guiScale" in the tree
    int width;
    int height;
    int treeCallbacks; // "guiScale" writes that changed something while the editor was built
};

// Google Test prints a parameter through PrintTo in failure messages; printing only the name keeps
// the juce::var out of the output.
void PrintTo (const FirstSizeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Width is 400 × scale and height is 106 × scale, rounded. 1.25 gives 500 x 132.5, which lands on
// 132. 0.005 gives 2 x 0.53, which lands on 1, while 0.004 gives a height of 0.424 and falls back.
// 20 gives 8000 x 2120, and 20.0025 gives 8001, past the largest. 5.4e6 gives 2.16e9, beyond
// INT_MAX 2147483647.
class FirstSize : public ::testing::TestWithParam<FirstSizeCase>
{
};

// Non-finite seeds, used by the rows that expect NaN and both infinities to fall back to the
// default 420 x 111.
constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
constexpr auto inf = std::numeric_limits<double>::infinity();

// Two resizes while building: to the 200 x 53 minimum (writing 0.5), then to the
// first size. A stored 0.5 makes the second one a no-op and the first one
// writes what is already there; stored as text, it is replaced once.
const FirstSizeCase firstSizeCases[] = {
    { "none", {}, 420, 111, 2 },
    { "one", 1.0, 400, 106, 2 },
    { "two", 2.0, 800, 212, 2 },
    { "five", 5.0, 2000, 530, 2 },
    { "threeQuarters", 0.75, 300, 80, 2 },
    { "halfPixelToEven", 1.25, 500, 132, 2 },
    { "half", 0.5, 200, 53, 0 },
    { "halfAsText", "0.5", 200, 53, 1 },
    { "aboveLimitsNotClamped", 6.0, 2400, 636, 2 },
    { "restoredText", "2", 800, 212, 2 },
    { "smallestUsable", 0.005, 2, 1, 2 },
    { "justBelowLargest", 19.9975, 7999, 2120, 2 },
    { "largest", 20.0, 8000, 2120, 2 },
    // Values that cannot make a window, or one too large to draw, fall back to
    // the default scale.
    { "justAboveLargest", 20.0025, 420, 111, 2 },
    { "hundredTypedForOne", "100", 420, 111, 2 },
    { "thousand", 1000.0, 420, 111, 2 },
    { "widthStillFitsAnInt", 5.0e6, 420, 111, 2 },
    { "zero", 0.0, 420, 111, 2 },
    { "negative", -1.0, 420, 111, 2 },
    { "heightRoundsToZero", 0.004, 420, 111, 2 },
    { "notANumber", nan, 420, 111, 2 },
    { "infinite", inf, 420, 111, 2 },
    { "minusInfinite", -inf, 420, 111, 2 },
    { "widthOverflowsInt", 5.4e6, 420, 111, 2 },
    { "beyondFloat", 1.0e300, 420, 111, 2 },
    { "textWithNoNumber", "abc", 420, 111, 2 },
    { "emptyText", "", 420, 111, 2 },
    { "negativeText", "-2", 420, 111, 2 },
};

// Each generated test is named from its row's name field, for example
// FirstSize.ComesFromTheStoredScale/half.
INSTANTIATE_TEST_SUITE_P (Editor, FirstSize, ::testing::ValuesIn (firstSizeCases), nameOfCase);
} // namespace

TEST_P (FirstSize, ComesFromTheStoredScale)
{
    const auto& c = GetParam();
    KorvelProcessor processor;

    // A void seed leaves the property absent, which is the "none" row.
    if (! c.stored.isVoid())
        processor.parameters.state.setProperty (guiScaleId, c.stored, nullptr);

    // The counter is attached after seeding, so only the writes made while the editor is built are
    // counted.
    TreeCallbackCounter counter (processor.parameters.state);
    const auto editor = openEditor (processor);

    EXPECT_EQ (editor->getWidth(), c.width);
    EXPECT_EQ (editor->getHeight(), c.height);
    EXPECT_EQ (counter.calls, c.treeCallbacks);

    // Whatever was stored, the tree now holds the window's scale as a double.
    const auto stored = processor.parameters.state.getProperty (guiScaleId);
    EXPECT_TRUE (stored.isDouble());
    // Compared with float arithmetic widened to double, so the stored value carries float
    // rounding; a text seed such as "2" must come back as the double 2.0.
    EXPECT_EQ ((double) stored, (double) ((float) c.width / 400.0f));
}

TEST (EditorState, OpeningTheEditorStoresItsScaleInTheStateBlock)
{
    KorvelProcessor processor;
    const auto editor = openEditor (processor);
    // Saved right after opening, so the block holds the scale the editor wrote at its default
    // width of 420.
    const auto block = saveState (processor);

    ASSERT_EQ (block.getSize(), 192u);
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    const std::uint8_t header[] = { 0x56, 0x43, 0x32, 0x21, 0xB7, 0x00, 0x00, 0x00 };
    EXPECT_EQ (std::memcmp (bytes, header, 8), 0);
    // The guiScale attribute is 420 / 400 computed in float and printed as a double, hence
    // 1.049999952316284 rather than 1.05.
    EXPECT_EQ (stateText (block), R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMS guiScale="1.049999952316284">)"
                                  R"(<PARAM id="gain" value="0.0"/><PARAM id="polarity" value="0.0"/>)"
                                  R"(<PARAM id="velocity" value="0.0"/></PARAMS>)");
    // The block ends with a zero byte after the XML text, inside the 192 bytes checked above.
    EXPECT_EQ (bytes[191], 0);
}

namespace
{
// Counts everything the processor would tell the host.
struct HostCallbackCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        ++calls;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
    {
        ++calls;
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override
    {
        ++calls;
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override
    {
        ++calls;
    }

    // One count shared by all four callbacks, so any parameter change, processor change or gesture
    // adds to the single total checked at the end.
    int calls = 0;
};

struct ConstrainedCase
{
    const char* name;
    juce::Rectangle<int> requested;
    bool byCorner; // dragged by the bottom-right corner rather than set by the host
};

void PrintTo (const ConstrainedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConstrainedResize : public ::testing::TestWithParam<ConstrainedCase>
{
};

// Rows without byCorner go through setBoundsConstrained, as a host would. The byCorner rows go
// through the constrainer as a drag of the bottom and right edges, so lopsided requests such as
// 640 x 111 test which side gives way to the ratio.
const ConstrainedCase constrainedCases[] = {
    { "exactRatio", { 0, 0, 800, 212 }, false },     { "belowMinimum", { 0, 0, 100, 10 }, false },
    { "aboveMaximum", { 0, 0, 5000, 5000 }, false }, { "tooWide", { 0, 0, 1000, 100 }, false },
    { "tooTall", { 0, 0, 300, 300 }, false },        { "cornerWider", { 0, 0, 640, 111 }, true },
    { "cornerTaller", { 0, 0, 420, 300 }, true },    { "cornerTiny", { 0, 0, 20, 20 }, true },
    { "cornerHuge", { 0, 0, 4000, 900 }, true },
};

INSTANTIATE_TEST_SUITE_P (Editor, ConstrainedResize, ::testing::ValuesIn (constrainedCases), nameOfCase);
} // namespace

TEST_P (ConstrainedResize, KeepsRatioAndLimitsAndNeverTellsTheHost)
{
    const auto& c = GetParam();
    KorvelProcessor processor;
    HostCallbackCounter host;
    processor.addListener (&host);

    {
        // The editor lives only inside this block, so it is destroyed before the host count is
        // checked and anything sent during teardown is counted too.
        const auto editor = openEditor (processor);

        // The last four flags of setBoundsForComponent mark the top, left, bottom and right edges
        // as stretching; only bottom and right are set, as when the corner is dragged.
        if (c.byCorner)
            editor->getConstrainer()->setBoundsForComponent (editor.get(), c.requested, false, false, true, true);
        else
            editor->setBoundsConstrained (c.requested);

        const auto w = editor->getWidth();
        const auto h = editor->getHeight();
        // The limits are 0.5 to 5 times the 400 x 106 base, that is 200 x 53 up to 2000 x 530.
        EXPECT_GE (w, 200);
        EXPECT_LE (w, 2000);
        EXPECT_GE (h, 53);
        EXPECT_LE (h, 530);

        // The ratio holds to within the rounding of one side.
        EXPECT_LE (std::abs (w - (double) h * 400.0 / 106.0), 400.0 / 106.0) << w << " x " << h;
        EXPECT_EQ ((double) processor.parameters.state.getProperty (guiScaleId), (double) ((float) w / 400.0f));
        // The look and feel's scale must follow the same width-derived value as the tree.
        EXPECT_EQ (dynamic_cast<KorvelLookAndFeel&> (editor->getLookAndFeel()).scale, (float) w / 400.0f);
    }

    EXPECT_EQ (host.calls, 0);
    processor.removeListener (&host);
}

TEST (EditorResize, ClearCasesLandOnTheirSizes)
{
    struct Case
    {
        juce::Rectangle<int> requested;
        int width, height;
    };

    // 100 x 10 is below both limits and lands on the 200 x 53 minimum. 5000 x 5000 is above both
    // and lands on 2000 x 530. 2000 x 530 is exactly the maximum and stays as it is.
    const Case cases[] = {
        { { 0, 0, 800, 212 }, 800, 212 },
        { { 0, 0, 100, 10 }, 200, 53 },
        { { 0, 0, 5000, 5000 }, 2000, 530 },
        { { 0, 0, 2000, 530 }, 2000, 530 },
    };

    KorvelProcessor processor;
    const auto editor = openEditor (processor);

    for (const auto& c : cases)
    {
        editor->setBoundsConstrained (c.requested);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height)) << c.requested.toString();
    }
}

// A stored 6.0 opens the editor at 2400 wide without clamping. The first constrained resize, even
// to the same bounds, pulls it back to the 2000 x 530 maximum.
TEST (EditorResize, FirstSizeAboveTheLimitsIsHeldToThemOnTheNextResize)
{
    KorvelProcessor processor;
    processor.parameters.state.setProperty (guiScaleId, 6.0, nullptr);
    const auto editor = openEditor (processor);
    ASSERT_EQ (editor->getWidth(), 2400);

    editor->setBoundsConstrained (editor->getBounds());
    EXPECT_EQ (editor->getWidth(), 2000);
    EXPECT_EQ (editor->getHeight(), 530);
}

// Calling resized again without a size change must not rewrite the scale, rebuild the slider's
// value box or move the controls.
TEST (EditorResize, SecondResizedAtTheSameSizeCallsNoTreeListener)
{
    KorvelProcessor processor;
    const auto editor = openEditor (processor);
    EditorParts parts (*editor);

    // The pointer and bounds are taken before the repeated call so they can be compared after it.
    const auto* boxBefore = valueBoxOf (parts.slider);
    const auto boundsBefore = parts.velocity.getBounds();
    TreeCallbackCounter counter (processor.parameters.state);

    editor->resized();

    EXPECT_EQ (counter.calls, 0);
    EXPECT_EQ (valueBoxOf (parts.slider), boxBefore); // no new text box
    EXPECT_EQ (parts.velocity.getBounds(), boundsBefore);
}

TEST (EditorResize, RestoredTextIsReplacedByANumberEvenWhenEqual)
{
    KorvelProcessor processor;
    const auto editor = openEditor (processor);
    // The size is set first, so the resize's own write of 1.0 happens before counting starts; the
    // later write only changes the type from text to double.
    editor->setSize (400, 106);
    processor.parameters.state.setProperty (guiScaleId, "1.0", nullptr);
    TreeCallbackCounter counter (processor.parameters.state);

    editor->resized();

    EXPECT_EQ (counter.calls, 1);
    EXPECT_TRUE (processor.parameters.state.getProperty (guiScaleId).isDouble());
    EXPECT_EQ ((double) processor.parameters.state.getProperty (guiScaleId), 1.0);
}

// Two editors opened from one processor must be distinct objects, and once the first is destroyed
// the second must still drive the gain parameter and the scale.
TEST (EditorFactory, HasAnEditorAndMakesIndependentOnes)
{
    KorvelProcessor processor;
    EXPECT_TRUE (processor.hasEditor());

    auto first = openEditor (processor);
    auto second = openEditor (processor);
    EXPECT_NE (first.get(), second.get());

    first.reset();

    // The survivor still drives the parameters and the stored scale.
    EditorParts parts (*second);
    parts.slider.setValue (-12.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rawValue (processor, "gain"), -12.5f);

    // 600 / 400 is exactly 1.5 in float, so the stored double is exactly 1.5.
    second->setBoundsConstrained ({ 0, 0, 600, 159 });
    EXPECT_EQ ((double) processor.parameters.state.getProperty (guiScaleId), 1.5);
}

TEST (EditorFactory, ReopenedEditorHasTheLastWidth)
{
    KorvelProcessor processor;
    // The editor is a temporary, destroyed at the end of this statement, which leaves 2.0 in the
    // tree.
    openEditor (processor)->setBoundsConstrained ({ 0, 0, 800, 212 });

    EXPECT_EQ (openEditor (processor)->getBounds(), juce::Rectangle<int> (0, 0, 800, 212));

    // And in another session, from the saved state, where the scale is text.
    const auto block = saveState (processor);
    KorvelProcessor restored;
    // After a restore the scale comes back as a string, which the editor must parse to reopen at
    // 800 x 212.
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (restored.parameters.state.getProperty (guiScaleId).isString());
    EXPECT_EQ (openEditor (restored)->getBounds(), juce::Rectangle<int> (0, 0, 800, 212));
}

/*
 * Checks KorvelLookAndFeel on its own and inside an opened editor. It covers the colour table
 * against fixed ARGB values and the single label font that scales with the editor. It also covers
 * the colours and justification given to the slider's value box and to its inline text editor. The
 * font height is 14 times the scale, and the editor sets the scale from its width over 400, so
 * resizing the editor shows up in getLabelFont.
 */
#include "EditorTestHelpers.h"
#include "editor/KorvelLookAndFeel.h"

#include <gtest/gtest.h>

using namespace korvel::test;

namespace
{
// colourId comes from the JUCE enum, idValue is the same id written as a literal, and argb is the
// colour expected for it.
struct ColourCase
{
    const char* name;
    int colourId;
    int idValue;
    juce::uint32 argb;
};

void PrintTo (const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class LookAndFeelColour : public ::testing::TestWithParam<ColourCase>
{
};

const ColourCase colourCases[] = {
    { "windowBackground", juce::ResizableWindow::backgroundColourId, 0x1005700, 0xff0a0b0e },
    { "sliderTrack", juce::Slider::trackColourId, 0x1001310, 0xffe2e8f0 },
    { "sliderBackground", juce::Slider::backgroundColourId, 0x1001200, 0xff0e1014 },
    { "sliderThumb", juce::Slider::thumbColourId, 0x1001300, 0xffe2e8f0 },
    { "textBoxText", juce::Slider::textBoxTextColourId, 0x1001400, 0xffe2e8f0 },
    { "textBoxOutline", juce::Slider::textBoxOutlineColourId, 0x1001700, 0x00000000 },
    { "textBoxBackground", juce::Slider::textBoxBackgroundColourId, 0x1001500, 0x00000000 },
    { "textBoxHighlight", juce::Slider::textBoxHighlightColourId, 0x1001600, 0x4ce2e8f0 },
    { "labelText", juce::Label::textColourId, 0x1000281, 0xffe2e8f0 },
    { "toggleText", juce::ToggleButton::textColourId, 0x1006501, 0xffe2e8f0 },
    { "textEditorText", juce::TextEditor::textColourId, 0x1000201, 0xffe2e8f0 },
    { "textEditorBackground", juce::TextEditor::backgroundColourId, 0x1000200, 0x00000000 },
};

INSTANTIATE_TEST_SUITE_P (LookAndFeel, LookAndFeelColour, ::testing::ValuesIn (colourCases), nameOfCase);
} // namespace

TEST_P (LookAndFeelColour, HasTheDarkSchemeEntry)
{
    const auto& c = GetParam();
    KorvelLookAndFeel lookAndFeel;

    // Checks the enum value itself, so if JUCE renumbers an id this fails instead of quietly
    // testing a different colour.
    EXPECT_EQ (c.colourId, c.idValue);
    EXPECT_EQ (lookAndFeel.findColour (c.colourId).getARGB(), c.argb);
}

TEST (LookAndFeel, HighlightAlphaIs76AndOthersKeepTheDarkScheme)
{
    KorvelLookAndFeel lookAndFeel;
    juce::LookAndFeel_V4 base;

    // 76 is the alpha byte 0x4c of the highlight entry in the table above.
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::textBoxHighlightColourId).getAlpha(), 76);
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textWhenEditingColourId), juce::Colours::white);

    // These ids are expected to be left as they are, so they must match a plain LookAndFeel_V4.
    for (int id : { (int) juce::Label::backgroundColourId, (int) juce::Label::outlineColourId,
                    (int) juce::TextEditor::highlightColourId, (int) juce::ToggleButton::tickColourId })
        EXPECT_EQ (lookAndFeel.findColour (id), base.findColour (id)) << std::hex << id;
}

TEST (LookAndFeel, FreshLabelFontIsMonospacedAt14)
{
    KorvelLookAndFeel lookAndFeel;
    juce::Label label;
    const auto font = lookAndFeel.getLabelFont (label);

    // A fresh look and feel has a scale of 1.0, so the height is the base 14.
    EXPECT_EQ (lookAndFeel.scale, 1.0f);
    EXPECT_EQ (font.getHeight(), 14.0f);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
}

TEST (LookAndFeel, LabelFontIgnoresTheLabelsOwnFont)
{
    KorvelLookAndFeel lookAndFeel;
    lookAndFeel.scale = 1.5f;
    juce::Label plain, styled;
    styled.setFont (korvel::makeKorvelFont (40.0f).boldened().italicised());

    // The label's own 40-point bold italic font is ignored; at scale 1.5 the height is 14 × 1.5 =
    // 21.
    EXPECT_EQ (lookAndFeel.getLabelFont (styled), lookAndFeel.getLabelFont (plain));
    EXPECT_EQ (lookAndFeel.getLabelFont (styled).getHeight(), 21.0f);
}

TEST (LookAndFeel, FontHeightFollowsTheWindowWidth)
{
    struct Case
    {
        int width, height;
        double fontHeight;
    };

    // Height is 14 × width / 400 in float: 200 gives 7, 2000 gives 70, and 420 gives 14 × 1.05f,
    // which widens to 14.69999885559082.
    const Case cases[] = {
        { 200, 53, 7.0 },
        { 400, 106, 14.0 },
        { 420, 111, 14.69999885559082 },
        { 2000, 530, 70.0 },
    };

    KorvelProcessor processor;
    const auto editor = openEditor (processor);
    EditorParts parts (*editor);
    juce::Label someLabel;

    for (const auto& c : cases)
    {
        editor->setSize (c.width, c.height);
        EXPECT_EQ ((double) parts.lookAndFeel.getLabelFont (someLabel).getHeight(), c.fontHeight) << c.width;
        // After each resize the editor's own label must use that same font.
        EXPECT_EQ (parts.label.getFont(), parts.lookAndFeel.getLabelFont (someLabel)) << c.width;
    }
}

TEST (LookAndFeel, EveryValueBoxIsRightAligned)
{
    KorvelProcessor processor;
    const auto editor = openEditor (processor);
    EditorParts parts (*editor);

    // 777 tests a width off the round sizes, and the loop ends back at 400 and then the default
    // 420.
    for (auto width : { 200, 777, 2000, 400, 420 })
    {
        // Mark the current box: the allocator may put the next one at the same address.
        valueBoxOf (parts.slider)->getProperties().set ("previousBox", true);
        // The height follows the 400 x 106 ratio, so 777 asks for 777 x 206 (205.9 rounded).
        editor->setBoundsConstrained ({ 0, 0, width, juce::roundToInt (width * 106.0 / 400.0) });
        auto* box = valueBoxOf (parts.slider);

        ASSERT_NE (box, nullptr);
        // Each new size builds a new value box, so the mark set on the previous box must be gone.
        EXPECT_FALSE (box->getProperties().contains ("previousBox")) << "a new size builds a new box";
        EXPECT_EQ (box->getJustificationType(), juce::Justification::centredRight) << width;
        EXPECT_EQ (box->findColour (juce::Label::textColourId), korvel::accentColour);
        EXPECT_TRUE (box->findColour (juce::Label::backgroundColourId).isTransparent());
        EXPECT_TRUE (box->findColour (juce::Label::outlineColourId).isTransparent());
        // The gain starts at 0 and is shown with one decimal and its unit.
        EXPECT_EQ (box->getText(), "0.0 dB");
    }
}

TEST (LookAndFeel, TypingIntoTheValueBoxIsWhiteOnBlack)
{
    KorvelProcessor processor;
    const auto editor = openEditor (processor);
    EditorParts parts (*editor);
    auto* box = valueBoxOf (parts.slider);
    ASSERT_NE (box, nullptr);

    // showEditor opens the box's inline TextEditor, whose colours and font are checked below.
    box->showEditor();
    auto* textEditor = box->getCurrentTextEditor();
    ASSERT_NE (textEditor, nullptr);

    EXPECT_EQ (textEditor->findColour (juce::TextEditor::textColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (textEditor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff000000));
    EXPECT_TRUE (textEditor->findColour (juce::TextEditor::outlineColourId).isTransparent());
    EXPECT_EQ (textEditor->findColour (juce::TextEditor::highlightColourId), juce::Colour (0x4ce2e8f0));
    EXPECT_EQ (textEditor->getFont(), parts.lookAndFeel.getLabelFont (*box));

    // hideEditor (true) closes the editor and discards anything typed; afterwards the box's text
    // must be the accent colour again.
    box->hideEditor (true);
    EXPECT_EQ (box->getCurrentTextEditor(), nullptr);
    EXPECT_EQ (box->findColour (juce::Label::textColourId), korvel::accentColour);
}

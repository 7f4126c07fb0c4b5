#include "EditorTestHelpers.h"
#include "common/ProcessorTestHelpers.h"

#include <gtest/gtest.h>

using namespace korvel::test;
using korvel::accentColour;
using korvel::controlFillColour;
using korvel::windowBackgroundColour;

namespace
{
// Paints a component at one image pixel per component pixel, and keeps a PNG
// of it in the build tree for a person to look at.
juce::Image snapshotOf (juce::Component& component, const juce::String& name)
{
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);

    const juce::File directory (KORVEL_SNAPSHOT_DIR);
    directory.createDirectory();
    const auto file = directory.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);

    return image;
}

juce::String describe (juce::Colour colour)
{
    return "0x" + colour.toDisplayString (true).toLowerCase();
}

// Compares one pixel, each channel within a tolerance. Sample pixel centres well
// inside a shape: anti-aliased edges depend on the renderer.
::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 0)
{
    const auto actual = image.getPixelAt (x, y);
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed()) &&
        near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe (actual) << ", expected "
                                         << describe (expected);
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;

    for (auto y = area.getY(); y < area.getBottom(); ++y)
        for (auto x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;

    return count;
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (auto y = 0; y < a.getHeight(); ++y)
        for (auto x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

TEST (EditorPixels, DefaultWindow)
{
    KorvelProcessor processor;
    setParameter (processor, "gain", -30.0f);
    setParameter (processor, "polarity", 1.0f);
    const auto editor = openEditor (processor);
    EditorParts parts (*editor);
    const auto image = snapshotOf (*editor, "default-420x111");

    ASSERT_EQ (image.getWidth(), 420);
    ASSERT_EQ (image.getHeight(), 111);

    // Background around and between the controls.
    for (auto [x, y] : { std::pair { 2, 2 }, { 210, 4 }, { 300, 55 }, { 2, 108 }, { 417, 60 } })
        EXPECT_TRUE (pixelIs (image, x, y, windowBackgroundColour));

    // Toggle boxes at (2.1, 5.1), side 16.8, in the rows at y 62: polarity on
    // reads as one solid accent square, its outline included (where the outline
    // covers part of a pixel, JUCE's blending may land one step off in a
    // channel); velocity off is filled with the control colour.
    EXPECT_TRUE (pixelIs (image, 19 + 10, 75, accentColour));
    EXPECT_TRUE (pixelIs (image, 19 + 3, 75, accentColour, 1));
    EXPECT_TRUE (pixelIs (image, 19 + 10, 62 + 6, accentColour, 1));
    EXPECT_TRUE (pixelIs (image, parts.velocity.getX() + 10, 75, controlFillColour));

    // Slider at -30 dB: track region x 12..204 in the slider, sliderPos 108,
    // track rows 11.925..15.075, thumb radius 6.825 around (108, 13.5).
    const auto sx = parts.slider.getX();
    const auto sy = parts.slider.getY();
    EXPECT_TRUE (pixelIs (image, sx + 50, sy + 13, accentColour)); // filled
    EXPECT_TRUE (pixelIs (image, sx + 50, sy + 12, accentColour));
    EXPECT_TRUE (pixelIs (image, sx + 50, sy + 14, accentColour));
    EXPECT_TRUE (pixelIs (image, sx + 50, sy + 10, windowBackgroundColour));
    EXPECT_TRUE (pixelIs (image, sx + 180, sy + 13, controlFillColour)); // unfilled
    EXPECT_TRUE (pixelIs (image, sx + 120, sy + 13, controlFillColour));
    EXPECT_TRUE (pixelIs (image, sx + 108, sy + 8, accentColour)); // thumb
    EXPECT_TRUE (pixelIs (image, sx + 108, sy + 18, accentColour));
    EXPECT_TRUE (pixelIs (image, sx + 108, sy + 4, windowBackgroundColour));

    // Texts are drawn in the accent colour (anti-aliased, so look for a range).
    for (const auto& area : { parts.label.getBounds(), parts.polarity.getBounds().withTrimmedLeft (27),
                              parts.velocity.getBounds().withTrimmedLeft (27) })
    {
        int brightest = 0;
        for (auto y = area.getY(); y < area.getBottom(); ++y)
            for (auto x = area.getX(); x < area.getRight(); ++x)
                brightest = juce::jmax (brightest, (int) image.getPixelAt (x, y).getBlue());
        EXPECT_GT (brightest, 160) << area.toString();
        EXPECT_LE (brightest, (int) accentColour.getBlue()) << area.toString();
    }
}

TEST (EditorPixels, SliderFillAndThumbFollowTheValue)
{
    struct Case
    {
        float gain;
        int sliderPos; // in the slider, at scale 1.05: 12 + 192 * proportion
    };

    for (const auto c : { Case { 0.0f, 204 }, Case { -30.0f, 108 }, Case { -60.0f, 12 } })
    {
        KorvelProcessor processor;
        setParameter (processor, "gain", c.gain);
        const auto editor = openEditor (processor);
        EditorParts parts (*editor);
        const auto image = snapshotOf (parts.slider, "slider-at" + juce::String (c.gain, 0) + "dB");
        ASSERT_EQ (image.getWidth(), 296);

        EXPECT_TRUE (pixelIs (image, c.sliderPos, 8, accentColour)) << c.gain;
        EXPECT_TRUE (pixelIs (image, c.sliderPos, 18, accentColour)) << c.gain;
        EXPECT_TRUE (pixelIs (image, c.sliderPos, 3, juce::Colours::transparentBlack)) << c.gain;

        if (c.sliderPos - 20 > 12)
        {
            EXPECT_TRUE (pixelIs (image, c.sliderPos - 20, 13, accentColour)) << c.gain;
        }

        if (c.sliderPos + 20 < 204)
        {
            EXPECT_TRUE (pixelIs (image, c.sliderPos + 20, 13, controlFillColour)) << c.gain;
        }
    }
}

TEST (EditorPixels, LargestWindowShowsOutlinesAndAccentText)
{
    KorvelProcessor processor;
    setParameter (processor, "polarity", 1.0f);
    const auto editor = openEditor (processor);
    editor->setBoundsConstrained ({ 0, 0, 2000, 530 });
    EditorParts parts (*editor);
    const auto image = snapshotOf (*editor, "largest-2000x530");

    // Scale 5: box 80 at (10, 25) in each 130-high toggle, outline 5 thick,
    // drawn inside the box.
    const auto halfAccentOnFill = controlFillColour.overlaidWith (accentColour.withAlpha ((juce::uint8) 0x80));
    const auto vx = parts.velocity.getX();
    EXPECT_TRUE (pixelIs (image, vx + 10, 360, halfAccentOnFill, 2));
    EXPECT_TRUE (pixelIs (image, vx + 14, 360, halfAccentOnFill, 2));
    EXPECT_TRUE (pixelIs (image, vx + 50, 324, halfAccentOnFill, 2));
    EXPECT_TRUE (pixelIs (image, vx + 15, 360, controlFillColour));
    EXPECT_TRUE (pixelIs (image, vx + 50, 360, controlFillColour));
    EXPECT_TRUE (pixelIs (image, vx + 8, 360, windowBackgroundColour));

    EXPECT_TRUE (pixelIs (image, 90 + 12, 360, accentColour));
    EXPECT_TRUE (pixelIs (image, 90 + 50, 360, accentColour));

    // At 70 pixels the glyphs' stems are solid accent.
    EXPECT_GT (countPixels (image, parts.polarity.getBounds().withTrimmedLeft (130), accentColour), 200);
    EXPECT_GT (countPixels (image, parts.velocity.getBounds().withTrimmedLeft (130), accentColour), 200);
    EXPECT_GT (countPixels (image, parts.label.getBounds(), accentColour), 200);
}

TEST (EditorPixels, SmallestWindowKeepsAOnePixelOutline)
{
    KorvelProcessor processor;
    const auto editor = openEditor (processor);
    editor->setBoundsConstrained ({ 0, 0, 200, 53 });
    EditorParts parts (*editor);
    const auto image = snapshotOf (*editor, "smallest-200x53");

    // Scale 0.5: box 8 at (1, 2.5) in the 13-high toggle; the outline is 1.0,
    // not 0.5, so the box's left column is a full outline pixel.
    const auto halfAccentOnFill = controlFillColour.overlaidWith (accentColour.withAlpha ((juce::uint8) 0x80));
    const auto y = parts.polarity.getY() + 6;
    EXPECT_TRUE (pixelIs (image, parts.polarity.getX() + 1, y, halfAccentOnFill, 2));
    EXPECT_TRUE (pixelIs (image, parts.polarity.getX() + 4, y, controlFillColour));
}

TEST (EditorPixels, BackgroundIsTheSameAtEverySize)
{
    KorvelProcessor processor;
    const auto editor = openEditor (processor);

    for (auto [w, h] : { std::pair { 200, 53 }, { 420, 111 }, { 777, 206 }, { 2000, 530 }, { 2400, 636 } })
    {
        editor->setSize (w, h);
        const auto image = snapshotOf (*editor, "background-" + juce::String (w));
        EXPECT_TRUE (pixelIs (image, 1, 1, windowBackgroundColour)) << w;
        EXPECT_TRUE (pixelIs (image, w / 2, h / 2, windowBackgroundColour)) << w; // between the rows
        EXPECT_TRUE (pixelIs (image, w - 2, 1, windowBackgroundColour)) << w;
    }
}

TEST (EditorPixels, UnreadColoursHoverPressAndDisablingChangeNothing)
{
    KorvelProcessor processor;
    setParameter (processor, "gain", -30.0f);
    const auto editor = openEditor (processor);
    EditorParts parts (*editor);
    const auto before = snapshotOf (*editor, "unchanged-before");

    parts.lookAndFeel.setColour (juce::Slider::thumbColourId, juce::Colours::red);
    parts.lookAndFeel.setColour (juce::Slider::trackColourId, juce::Colours::red);
    parts.lookAndFeel.setColour (juce::ToggleButton::textColourId, juce::Colours::red);
    parts.lookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::red);
    parts.polarity.setState (juce::Button::buttonOver);
    parts.velocity.setState (juce::Button::buttonDown);
    parts.polarity.setEnabled (false);

    EXPECT_TRUE (sameImages (before, snapshotOf (*editor, "unchanged-after")));
}

#include "EditorTestHelpers.h"

#include <gtest/gtest.h>

using namespace korvel::test;
using Rect = juce::Rectangle<int>;

namespace
{
struct LayoutCase
{
    const char* name;
    int width, height;
    Rect label, slider;
    int velocityExtra; // S(26) + 5: the velocity toggle's width beyond its text
    int row2Y, rowHeight;
    int blockLeft, blockWidth;
};

void PrintTo (const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class Layout : public ::testing::TestWithParam<LayoutCase>
{
};

const LayoutCase layoutCases[] = {
    { "default420x111", 420, 111, { 19, 22, 50, 27 }, { 105, 22, 296, 27 }, 32, 62, 27, 19, 382 },
    { "reference400x106", 400, 106, { 18, 21, 48, 26 }, { 100, 21, 282, 26 }, 31, 59, 26, 18, 364 },
    { "smallest200x53", 200, 53, { 9, 10, 24, 13 }, { 50, 10, 141, 13 }, 18, 29, 13, 9, 182 },
    { "largest2000x530", 2000, 530, { 90, 105, 240, 130 }, { 500, 105, 1410, 130 }, 135, 295, 130, 90, 1820 },
    // Lower than the block: its top is (51 - 64) / 2 = -6, truncated, not -7.
    { "blockAboveWindow400x51", 400, 51, { 18, -6, 48, 26 }, { 100, -6, 282, 26 }, 31, 32, 26, 18, 364 },
};

INSTANTIATE_TEST_SUITE_P (Editor, Layout, ::testing::ValuesIn (layoutCases), nameOfCase);
} // namespace

TEST_P (Layout, PlacesTheFourControls)
{
    const auto& c = GetParam();
    EditorAtSize opened (c.width, c.height);
    auto& parts = opened.parts;

    const auto textWidth = measuredTextWidth ("Use velocity", (float) c.width / 400.0f * 14.0f);
    const auto bw = juce::jmin (c.blockWidth, textWidth + c.velocityExtra);

    EXPECT_EQ (parts.label.getBounds(), c.label);
    EXPECT_EQ (parts.slider.getBounds(), c.slider);
    EXPECT_EQ (parts.velocity.getBounds(), Rect (c.blockLeft + c.blockWidth - bw, c.row2Y, bw, c.rowHeight));
    EXPECT_EQ (parts.polarity.getBounds(), Rect (c.blockLeft, c.row2Y, c.blockWidth - bw, c.rowHeight));
}

TEST (Layout, VelocityTextWidthAtTheDefaultSize)
{
    // The measurement depends on the platform's monospaced face; what holds for
    // any monospaced face is that twelve characters take twelve equal advances,
    // so the width is twelve times that of one character, give or take rounding.
    const auto t = measuredTextWidth ("Use velocity", 1.05f * 14.0f);
    const auto one = []
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (korvel::makeKorvelFont (1.05f * 14.0f), "U", 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, -1, true).getWidth();
    }();

    EXPECT_GT (t, 0);
    EXPECT_NEAR (t, 12.0f * one, 1.0f);
    RecordProperty ("velocityTextWidthAt420", t);

    // With DejaVu Sans Mono, the face JUCE picks on Linux when it is installed,
    // the whole default layout is fixed.
    const auto face = korvel::makeKorvelFont (14.7f).getTypefacePtr();

    if (face != nullptr && face->getName() == "DejaVu Sans Mono")
    {
        EXPECT_EQ (t, 91);

        KorvelProcessor processor;
        const auto editor = openEditor (processor);
        EditorParts parts (*editor);
        EXPECT_EQ (parts.velocity.getBounds(), Rect (278, 62, 123, 27));
        EXPECT_EQ (parts.polarity.getBounds(), Rect (19, 62, 259, 27));
    }
}

namespace
{
struct ScaledLengthsCase
{
    int width, height;
    int textBoxWidth, textBoxHeight, margin, rowHeight, rowGap, labelWidth, labelSliderGap;
};

class ScaledLengths : public ::testing::TestWithParam<ScaledLengthsCase>
{
};

// Each length is roundToInt (scale * reference): halves go to the even side.
const ScaledLengthsCase scaledLengthsCases[] = {
    { 420, 111, 80, 23, 19, 27, 13, 50, 36 }, { 400, 106, 76, 22, 18, 26, 12, 48, 34 },
    { 200, 53, 38, 11, 9, 13, 6, 24, 17 },    { 2000, 530, 380, 110, 90, 130, 60, 240, 170 },
    { 500, 132, 95, 28, 22, 32, 15, 60, 42 }, // 27.5, 22.5, 32.5, 42.5
    { 350, 93, 66, 19, 16, 23, 10, 42, 30 },  // 66.5, 10.5
    { 250, 66, 48, 14, 11, 16, 8, 30, 21 },   // 47.5, 7.5
};

INSTANTIATE_TEST_SUITE_P (Editor, ScaledLengths, ::testing::ValuesIn (scaledLengthsCases),
                          [] (const auto& testInfo) { return "width" + std::to_string (testInfo.param.width); });
} // namespace

TEST_P (ScaledLengths, RoundHalvesToEven)
{
    const auto& c = GetParam();
    EditorAtSize opened (c.width, c.height);
    auto& parts = opened.parts;

    EXPECT_EQ (parts.slider.getTextBoxWidth(), c.textBoxWidth);
    EXPECT_EQ (parts.slider.getTextBoxHeight(), c.textBoxHeight);
    EXPECT_EQ (parts.label.getX(), c.margin);
    EXPECT_EQ (parts.label.getHeight(), c.rowHeight);
    EXPECT_EQ (parts.polarity.getHeight(), c.rowHeight);
    EXPECT_EQ (parts.polarity.getY() - parts.label.getBottom(), c.rowGap);
    EXPECT_EQ (parts.label.getWidth(), c.labelWidth);
    EXPECT_EQ (parts.slider.getX() - parts.label.getRight(), c.labelSliderGap);
    EXPECT_EQ (parts.slider.getRight(), c.width - c.margin);
    EXPECT_EQ (parts.velocity.getRight(), c.width - c.margin);

    // The odd leftover pixel, if any, lies below the block.
    const auto above = parts.label.getY();
    const auto below = c.height - parts.polarity.getBottom();
    EXPECT_TRUE (below == above || below == above + 1) << above << " above, " << below << " below";
}

#include "editor/KorvelEditor.h"

#include "editor/KorvelColours.h"
#include "editor/KorvelFont.h"
#include "processor/KorvelParameters.h"

#include <cmath>

namespace
{
const juce::Identifier guiScaleId { korvel::TreeIds::guiScale };

// The largest stored scale the window opens at, giving 8000 x 2120: wider than
// any display (8K is 7680) and four times the resize limit. JUCE draws a window
// through one image of its whole size at 4 bytes a pixel, so memory grows with
// the square of the scale: about 65 MB here, over 250 MB from 40, 1.6 GB at
// 100, and from about 112.5 (an image near 2 GiB) drawing crashes the host.
constexpr double largestFirstScale = 20.0;

// The scale the window opens at: the stored "guiScale" (a double, or text after
// a restore), or the default when none is stored. A stored value that cannot
// give a window at least one pixel high, or that gives one too large to draw
// (0, negative, NaN, infinite, text with no leading number, above the largest)
// is treated as missing.
float readStoredScale (const juce::ValueTree& state)
{
    const auto fallback = (float) KorvelEditor::defaultGuiScale;
    const auto stored = (double) state.getProperty (guiScaleId, KorvelEditor::defaultGuiScale);

    // Checked before narrowing, which is undefined beyond float's range; NaN
    // fails here too.
    if (! (std::abs (stored) <= largestFirstScale))
        return fallback;

    const auto scale = (float) stored;

    // roundToInt takes 0.5 to 0, so the height must exceed a half pixel.
    if (! ((float) KorvelEditor::referenceHeight * scale > 0.5f))
        return fallback;

    return scale;
}
} // namespace

KorvelEditor::KorvelEditor (KorvelProcessor& processorToEdit) :
    AudioProcessorEditor (processorToEdit), processorRef (processorToEdit)
{
    setLookAndFeel (&editorLookAndFeel);

    gainLabel.setText ("Gain", juce::dontSendNotification);
    gainLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (gainLabel);

    gainSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    gainSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 76, 22);
    gainSlider.setTextValueSuffix (" dB");
    addAndMakeVisible (gainSlider);

    polarityButton.setButtonText ("Invert polarity");
    velocityButton.setButtonText ("Use velocity");
    addAndMakeVisible (polarityButton);
    addAndMakeVisible (velocityButton);

    auto& parameters = processorRef.parameters;
    gainAttachment = std::make_unique<SliderAttachment> (parameters, korvel::ParameterIds::gain, gainSlider);
    polarityAttachment =
        std::make_unique<ButtonAttachment> (parameters, korvel::ParameterIds::polarity, polarityButton);
    velocityAttachment =
        std::make_unique<ButtonAttachment> (parameters, korvel::ParameterIds::velocity, velocityButton);

    // Read before the resize limits are set: that first resize writes 0.5.
    // The lock keeps a save or restore on another thread out meanwhile.
    const auto scale = [&parameters]
    {
        const juce::ScopedLock lock (KorvelProcessor::getStateTreeLock());
        return readStoredScale (parameters.state);
    }();

    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio ((double) referenceWidth / (double) referenceHeight);
    setResizeLimits (referenceWidth / 2, referenceHeight / 2, referenceWidth * 5, referenceHeight * 5);

    // Unconstrained on purpose: the window reopens exactly at its stored size,
    // and the limits apply from the next resize on.
    setSize (juce::roundToInt ((float) referenceWidth * scale), juce::roundToInt ((float) referenceHeight * scale));
}

KorvelEditor::~KorvelEditor()
{
    setLookAndFeel (nullptr);
}

void KorvelEditor::paint (juce::Graphics& g)
{
    g.fillAll (korvel::windowBackgroundColour);
}

void KorvelEditor::resized()
{
    const auto scale = (float) getWidth() / (float) referenceWidth;
    editorLookAndFeel.scale = scale;

    // Only the tree learns of it: the host picks it up with the next state
    // save. Hosts may save or restore on another thread, hence the lock.
    {
        const juce::ScopedLock lock (KorvelProcessor::getStateTreeLock());
        processorRef.parameters.state.setProperty (guiScaleId, (double) scale, nullptr);
    }

    const auto font = korvel::makeKorvelFont (scale * 14.0f);
    gainLabel.setFont (font);

    const auto scaled = [scale] (float length) { return juce::roundToInt (scale * length); };
    gainSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, scaled (76.0f), scaled (22.0f));

    // Two rows centred vertically; an odd leftover pixel goes below the block,
    // and a window lower than the block puts its top above the window.
    const auto margin = scaled (18.0f);
    const auto rowHeight = scaled (26.0f);
    const auto rowGap = scaled (12.0f);
    const auto blockHeight = 2 * rowHeight + rowGap;
    juce::Rectangle<int> block (margin, (getHeight() - blockHeight) / 2, getWidth() - 2 * margin, blockHeight);

    auto topRow = block.removeFromTop (rowHeight);
    gainLabel.setBounds (topRow.removeFromLeft (scaled (48.0f)));
    topRow.removeFromLeft (scaled (34.0f));
    gainSlider.setBounds (topRow);

    block.removeFromTop (rowGap);
    auto bottomRow = block.removeFromTop (rowHeight);

    // The velocity toggle is as wide as its text plus the box and gap drawn
    // before it, flush right; the polarity toggle takes the rest.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, velocityButton.getButtonText(), 0.0f, 0.0f);
    const auto textWidth = juce::roundToInt (glyphs.getBoundingBox (0, -1, true).getWidth());

    velocityButton.setBounds (bottomRow.removeFromRight (textWidth + scaled (26.0f) + 5));
    polarityButton.setBounds (bottomRow);

    repaint();
}

#include "editor/KorvelLookAndFeel.h"

#include "editor/KorvelColours.h"
#include "editor/KorvelFont.h"

using korvel::accentColour;
using korvel::controlFillColour;
using korvel::windowBackgroundColour;

KorvelLookAndFeel::KorvelLookAndFeel()
{
    const auto transparent = juce::Colours::transparentBlack;

    setColour (juce::ResizableWindow::backgroundColourId, windowBackgroundColour);
    setColour (juce::Slider::trackColourId, accentColour);
    setColour (juce::Slider::backgroundColourId, controlFillColour);
    setColour (juce::Slider::thumbColourId, accentColour);
    setColour (juce::Slider::textBoxTextColourId, accentColour);
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Slider::textBoxBackgroundColourId, transparent);
    setColour (juce::Slider::textBoxHighlightColourId, accentColour.withAlpha (0.3f));
    setColour (juce::Label::textColourId, accentColour);
    setColour (juce::ToggleButton::textColourId, accentColour);
    setColour (juce::TextEditor::textColourId, accentColour);
    setColour (juce::TextEditor::backgroundColourId, transparent);
}

KorvelLookAndFeel::~KorvelLookAndFeel() = default;

void KorvelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto box = 16.0f * scale;
    const juce::Rectangle<float> boxArea (2.0f * scale, ((float) button.getHeight() - box) * 0.5f, box, box);

    // No tick: the fill alone shows the state. On, the half-transparent outline
    // blends into the accent fill and the box reads as one solid square.
    g.setColour (button.getToggleState() ? accentColour : controlFillColour);
    g.fillRect (boxArea);
    g.setColour (accentColour.withAlpha (0.5f));
    g.drawRect (boxArea, scale > 1.0f ? scale : 1.0f);

    g.setColour (accentColour);
    g.setFont (korvel::makeKorvelFont (14.0f * scale));

    // Truncated on purpose, so the text starts on a whole pixel.
    const auto textX = (int) (10.0f * scale + box);
    const juce::Rectangle<int> textArea (textX, 0, juce::jmax (0, button.getWidth() - textX), button.getHeight());
    g.drawText (button.getButtonText(), textArea.toFloat(), juce::Justification::centredLeft, true);
}

juce::Font KorvelLookAndFeel::getLabelFont (juce::Label&)
{
    // Every label, the value box included, shares the window's font whatever
    // font was set on it.
    return korvel::makeKorvelFont (14.0f * scale);
}

void KorvelLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float, float, juce::Slider::SliderStyle, juce::Slider&)
{
    const auto left = (float) x;
    const auto trackHeight = 3.0f * scale;
    const auto centreY = (float) height * 0.5f + (float) y;
    const auto radius = trackHeight * 0.5f;

    g.setColour (controlFillColour);
    g.fillRoundedRectangle (left, centreY - radius, (float) width, trackHeight, radius);

    // JUCE keeps sliderPos within the track; should it ever fall left of it,
    // draw no fill rather than a rectangle of negative width.
    g.setColour (accentColour);
    g.fillRoundedRectangle (left, centreY - radius, juce::jmax (0.0f, sliderPos - left), trackHeight, radius);

    const auto thumbRadius = 6.5f * scale;
    g.fillEllipse (sliderPos - thumbRadius, centreY - thumbRadius, 2.0f * thumbRadius, 2.0f * thumbRadius);
}

juce::Label* KorvelLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    label->setJustificationType (juce::Justification::centredRight);
    return label;
}

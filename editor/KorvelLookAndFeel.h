#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's dark look: a fixed colour table, one monospaced font whose
// height follows the window, a right-aligned value box, and flat toggles and
// slider. Every size it draws is a reference size times `scale`, which the
// editor sets to its width / 400 on every resize.
class KorvelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KorvelLookAndFeel();
    ~KorvelLookAndFeel() override;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    juce::Font getLabelFont (juce::Label& label) override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;

    juce::Label* createSliderTextBox (juce::Slider& slider) override;

    // Window width / 400, written by the editor's resized and read afresh by
    // every font and drawing call.
    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvelLookAndFeel)
};

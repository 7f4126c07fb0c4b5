#pragma once

#include "editor/KorvelLookAndFeel.h"
#include "processor/KorvelProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in window: a "Gain" label and slider on the first row, the two
// switches on the second, bound to the processor's parameters. Everything
// scales with the width at a fixed 400 : 106 ratio, and the scale is kept in
// the parameter tree as "guiScale" so that a reopened window has its last size.
class KorvelEditor : public juce::AudioProcessorEditor
{
public:
    explicit KorvelEditor (KorvelProcessor& processorToEdit);
    ~KorvelEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int referenceWidth = 400;
    static constexpr int referenceHeight = 106;
    static constexpr double defaultGuiScale = 1.05;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    // Declaration order matters: the look-and-feel outlives the controls it
    // draws, and each attachment is destroyed before the control it binds.
    KorvelProcessor& processorRef;
    KorvelLookAndFeel editorLookAndFeel;
    juce::Label gainLabel;
    juce::Slider gainSlider;
    juce::ToggleButton polarityButton;
    juce::ToggleButton velocityButton;
    std::unique_ptr<SliderAttachment> gainAttachment;
    std::unique_ptr<ButtonAttachment> polarityAttachment;
    std::unique_ptr<ButtonAttachment> velocityAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvelEditor)
};

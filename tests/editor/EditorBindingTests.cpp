/*
 * Checks the editor's controls: the gain label, the slider and the polarity and velocity toggles
 * carry their texts and styles, write to the processor's parameters when moved, and follow
 * parameter changes made the way a host makes them. Each test builds a processor, opens an editor
 * with openEditor and reaches its controls through EditorParts. One test restores a state block
 * saved by another processor while an editor is open. Another destroys the editor first, so
 * parameter changes then reach no control.
 */
#include "EditorTestHelpers.h"
#include "common/ProcessorTestHelpers.h"

#include <gtest/gtest.h>

using namespace korvel::test;

TEST (EditorControls, CarryTheirTextsAndStyles)
{
    KorvelProcessor processor;
    const auto editor = openEditor (processor);
    EditorParts parts (*editor);

    EXPECT_EQ (parts.label.getText(), "Gain");
    EXPECT_EQ (parts.label.getJustificationType(), juce::Justification::centredLeft);
    // The label stands alone beside the slider rather than being attached to it.
    EXPECT_EQ (parts.label.getAttachedComponent(), nullptr);
    EXPECT_EQ (parts.slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (parts.slider.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_TRUE (parts.slider.isTextBoxEditable());
    EXPECT_EQ (parts.slider.getTextValueSuffix(), " dB");
    EXPECT_EQ (parts.polarity.getButtonText(), "Invert polarity");
    EXPECT_EQ (parts.velocity.getButtonText(), "Use velocity");

    for (auto* control : { (juce::Component*) &parts.label, (juce::Component*) &parts.slider,
                           (juce::Component*) &parts.polarity, (juce::Component*) &parts.velocity })
    {
        EXPECT_TRUE (control->isVisible());
        EXPECT_EQ (&control->getLookAndFeel(), &parts.lookAndFeel); // through the editor, none of its own
    }

    // The slider takes the parameter's range and text; 0 dB is the default.
    EXPECT_EQ (parts.slider.getMinimum(), -60.0);
    EXPECT_EQ (parts.slider.getMaximum(), 0.0);
    EXPECT_EQ (parts.slider.getValue(), 0.0);
    EXPECT_EQ (parts.slider.getTextFromValue (-12.5), "-12.5 dB");
    EXPECT_EQ (parts.slider.getDoubleClickReturnValue(), 0.0);
}

TEST (EditorControls, MovingControlsSetsTheParameters)
{
    KorvelProcessor processor;
    const auto editor = openEditor (processor);
    EditorParts parts (*editor);

    // A synchronous notification lets the attachment write the parameter before the next line
    // reads it.
    parts.slider.setValue (-30.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rawValue (processor, "gain"), -30.0f);

    parts.polarity.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (rawValue (processor, "polarity"), 1.0f);
    // Turning polarity on leaves velocity at 0, so each toggle drives only its own parameter.
    EXPECT_EQ (rawValue (processor, "velocity"), 0.0f);

    parts.velocity.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (rawValue (processor, "velocity"), 1.0f);

    parts.polarity.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (rawValue (processor, "polarity"), 0.0f);
}

TEST (EditorControls, FollowTheParameters)
{
    KorvelProcessor processor;
    // Set before the editor opens, so the check below shows the value the editor opens with.
    setParameter (processor, "polarity", 1.0f);
    const auto editor = openEditor (processor);
    EditorParts parts (*editor);

    // An editor opens showing the current values...
    EXPECT_TRUE (parts.polarity.getToggleState());
    EXPECT_FALSE (parts.velocity.getToggleState());

    // ...and follows the host's automation afterwards.
    setParameter (processor, "gain", -42.0f);
    setParameter (processor, "velocity", 1.0f);
    setParameter (processor, "polarity", 0.0f);
    // The controls are read straight after the changes, with no message loop run in between.
    EXPECT_DOUBLE_EQ (parts.slider.getValue(), -42.0);
    EXPECT_TRUE (parts.velocity.getToggleState());
    EXPECT_FALSE (parts.polarity.getToggleState());
}

TEST (EditorControls, RestoringStateMovesTheControlsAndLeavesTheSize)
{
    KorvelProcessor source;
    setParameter (source, "gain", -12.5f);
    setParameter (source, "polarity", 1.0f);
    setParameter (source, "velocity", 1.0f);
    // The property is set straight on the state tree, so it travels in the saved block beside the
    // parameters.
    source.parameters.state.setProperty ("guiScale", 2.0, nullptr);
    const auto block = saveState (source);

    KorvelProcessor processor;
    const auto editor = openEditor (processor);
    EditorParts parts (*editor);

    // The restore happens while the editor is open, so the controls must move to the restored
    // values.
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_DOUBLE_EQ (parts.slider.getValue(), -12.5);
    EXPECT_TRUE (parts.polarity.getToggleState());
    EXPECT_TRUE (parts.velocity.getToggleState());
    // The window keeps its default size even though the restored scale is 2.0.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 420, 111));

    // The restored scale stays as restored text until the next resize.
    EXPECT_EQ (processor.parameters.state.getProperty ("guiScale").toString(), "2.0");

    // The controls still drive the restored tree.
    parts.slider.setValue (-6.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rawValue (processor, "gain"), -6.0f);
}

TEST (EditorControls, DestroyingTheEditorLeavesTheParameters)
{
    KorvelProcessor processor;
    {
        const auto editor = openEditor (processor);
        // The parts are used once here, and the editor is destroyed at the closing brace.
        EditorParts (*editor).slider.setValue (-20.0, juce::sendNotificationSync);
    }

    EXPECT_FLOAT_EQ (rawValue (processor, "gain"), -20.0f);
    setParameter (processor, "gain", -10.0f); // no attachment left to call
    EXPECT_FLOAT_EQ (rawValue (processor, "gain"), -10.0f);
}

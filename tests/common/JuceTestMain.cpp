#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE's message manager must exist before any processor or component is made:
// the value tree state starts a timer, and the editor tests paint components.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

/*
 * Builds the layout of the processor's three parameters: one float gain in decibels and two
 * switches, each keyed by its string ID with version 0. The order they are added in is the order
 * the host lists them.
 */
#include "processor/KorvelParameters.h"

namespace korvel
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Linear -60..0 dB, held to 0.1 dB steps. The host still sees it as
    // continuous: JUCE reports every AudioParameterFloat with step count 0.
    juce::NormalisableRange<float> gainRange { -60.0f, 0.0f, 0.1f, 1.0f, false };

    // The default of 0 dB is the range's top, which rendering turns into a level of 1.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterIds::gain, 0 },
                                                             "Gain (dB)",
                                                             std::move (gainRange),
                                                             0.0f,
                                                             juce::AudioParameterFloatAttributes {}));

    // Both switches default to off; rendering treats either one as on only when its value is above
    // 0.5.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParameterIds::polarity, 0 },
                                                            "Invert Polarity",
                                                            false,
                                                            juce::AudioParameterBoolAttributes {}));

    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParameterIds::velocity, 0 },
                                                            "Use Velocity",
                                                            false,
                                                            juce::AudioParameterBoolAttributes {}));

    return layout;
}
} // namespace korvel

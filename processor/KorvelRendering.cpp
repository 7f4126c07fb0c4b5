#include "processor/KorvelParameters.h"
#include "processor/KorvelProcessor.h"

// Runs on the audio thread: no allocation (a MidiMessage of up to 8 bytes is
// held inline; only SysEx copies to the heap) and no lock. The parameters are
// read once per block through their atomics, so every click of a block uses
// the same level.
void KorvelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    buffer.clear();

    auto level = juce::Decibels::decibelsToGain (parameters.getRawParameterValue (korvel::ParameterIds::gain)->load());

    if (parameters.getRawParameterValue (korvel::ParameterIds::polarity)->load() > 0.5f)
        level = -level;

    const auto useVelocity = parameters.getRawParameterValue (korvel::ParameterIds::velocity)->load() > 0.5f;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    for (const auto metadata : midiMessages)
    {
        const auto message = metadata.getMessage();

        if (! message.isNoteOn() || numSamples == 0)
            continue;

        // The velocity factor is the byte times the float nearest 1/127, and
        // only then times the signed level: other orders differ in the last bit.
        const auto value = useVelocity ? message.getFloatVelocity() * level : level;
        const auto position = juce::jlimit (0, numSamples - 1, metadata.samplePosition);

        // Replace, not add: the last note-on on a sample wins.
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, position, value);
    }

    midiMessages.clear();
}

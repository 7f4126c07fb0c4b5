/*
 * Sets up the plug-in's fixed shape and its parameter tree, built from the shared layout: one main
 * output bus (mono or stereo), MIDI in but not out, no tail and a single program.
 */
#include "processor/KorvelProcessor.h"

#include "processor/KorvelParameters.h"

KorvelProcessor::KorvelProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("PARAMS"), korvel::createParameterLayout())
{
}

KorvelProcessor::~KorvelProcessor() = default;

const juce::String KorvelProcessor::getName() const
{
    return "Korvel";
}

// There is nothing to prepare or release, because rendering keeps no state between blocks.
void KorvelProcessor::prepareToPlay (double, int) {}

void KorvelProcessor::releaseResources() {}

double KorvelProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool KorvelProcessor::acceptsMidi() const
{
    return true;
}

bool KorvelProcessor::producesMidi() const
{
    return false;
}

// A single, unnamed program: the host then creates no program-change
// parameter, and the program's state is the whole state.
int KorvelProcessor::getNumPrograms()
{
    return 1;
}

int KorvelProcessor::getCurrentProgram()
{
    return 0;
}

void KorvelProcessor::setCurrentProgram (int) {}

const juce::String KorvelProcessor::getProgramName (int)
{
    return {};
}

void KorvelProcessor::changeProgramName (int, const juce::String&) {}

bool KorvelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    // Any other main output, including a disabled one with no channels, is refused.
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KorvelProcessor();
}

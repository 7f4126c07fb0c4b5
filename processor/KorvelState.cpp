#include "processor/KorvelProcessor.h"

#include <cmath>

// The state block is the parameter tree as one line of XML in JUCE's binary
// wrapping. copyState and replaceState take the tree's lock only around the
// copy and the swap; building and parsing the XML happen outside it.

namespace
{
// JUCE reads a "value" of "nan" as a NaN, which no range limit catches: the
// parameter would hold NaN and the host would see it. Such a value reads as 0,
// like any other text that is not a number. Children that bind no parameter
// are left exactly as they came.
void readNotANumberAsZero (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier id ("id"), value ("value");

    for (auto child : tree)
        if (parameters.getParameter (child.getProperty (id).toString()) != nullptr
            && child.hasProperty (value)
            && std::isnan (static_cast<double> (child.getProperty (value))))
            child.setProperty (value, 0.0, nullptr);
}
} // namespace

void KorvelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void KorvelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A block that fails to unwrap or parse leaves everything as it was. Any
    // well-formed document replaces the tree, whatever its root's name: the
    // value tree state rebinds each parameter to the child carrying its id and
    // appends defaults for the ones that are missing.
    if (const auto xml = getXmlFromBinary (data, sizeInBytes))
    {
        auto tree = juce::ValueTree::fromXml (*xml);
        readNotANumberAsZero (tree, parameters);
        parameters.replaceState (tree);
    }
}

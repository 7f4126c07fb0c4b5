#include "processor/KorvelProcessor.h"

// The state block is the parameter tree as one line of XML in JUCE's binary
// wrapping. copyState and replaceState take the tree's lock only around the
// copy and the swap; building and parsing the XML happen outside it.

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
        parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

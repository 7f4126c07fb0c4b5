#include "processor/KorvelProcessor.h"
#include "processor/KorvelStateText.h"
#include "processor/KorvelStateTree.h"

// The state block is the parameter tree as one line of XML in JUCE's binary
// wrapping. The tree is copied or replaced under a lock; building and parsing
// the XML happen outside it.

// Static, so that the processor keeps no member besides its parameters. It is
// held only for a tree copy or swap (and by the editor around "guiScale"),
// never by the audio thread, so sharing it between instances costs nothing.
juce::CriticalSection& KorvelProcessor::getStateTreeLock() noexcept
{
    static juce::CriticalSection lock;
    return lock;
}

void KorvelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = [this]
    {
        const juce::ScopedLock lock (getStateTreeLock());
        return parameters.copyState();
    }();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void KorvelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A block that fails to unwrap or parse leaves everything as it was, and so
    // does one whose text is cut, passes a limit or would trip JUCE's parser.
    // Any other well-formed document replaces the tree, whatever its root's
    // name: the value tree state rebinds each parameter to the child carrying
    // its id and appends defaults for the ones that are missing. The text is
    // the one getXmlFromBinary would parse, less any repeated attribute.
    const auto text = korvel::stateTextToRestore (data, sizeInBytes);

    if (! text.has_value())
        return;

    if (const auto xml = juce::parseXML (*text))
    {
        auto tree = juce::ValueTree::fromXml (*xml);
        korvel::normaliseRestoredTree (tree, parameters);

        const juce::ScopedLock lock (getStateTreeLock());
        parameters.replaceState (tree);
    }
}

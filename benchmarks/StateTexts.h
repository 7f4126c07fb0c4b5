#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace korvel::bench
{
// The shapes of state text that the round-trip rows restore. Each is an XML
// declaration and a <PARAMS> root, its content repeated to fill the text.
enum class StateShape
{
    ownState,           // the plug-in's own children: gain, polarity, velocity in turn
    distinctAttributes, // children with as many distinct attributes as allowed
    repeatedAttribute,  // children with one attribute repeated as often as allowed
    oneLargeElement,    // the root alone, with distinct attributes far over the limit
    descendingNames,    // children with distinct names, each sorting before the last
    longValues,         // children with values as long as allowed, made of one-byte pieces
    dtdEntities,        // a DTD of many tokens, then unknown entities as the root's text
    base64Size,         // the own state, its root carrying a base64 attribute that declares 2 GB
    namesAtLimit        // as many distinct child names as allowed, then the own state's children
};

// The text of a shape, at most targetBytes long and as near to it as whole
// pieces allow. The names that namesAtLimit introduces carry the generation,
// so that texts of different generations share none of them, and a later
// generation's names sort before an earlier one's.
std::string makeStateText (StateShape shape, size_t targetBytes, int generation = 0);

// The text as a state block: magic, byte count, text and a closing zero, the
// wrapping that copyXmlToBinary writes.
juce::MemoryBlock wrapStateText (std::string_view text);
} // namespace korvel::bench

#pragma once

#include <juce_core/juce_core.h>

#include <string_view>
#include <vector>

namespace korvel
{
enum class XmlParseWalkResult
{
    whole,             // the root element is whole and JUCE can parse the text safely
    incomplete,        // the root element, or a start tag within it, is not whole
    tooDeep,           // elements nest deeper than allowed
    tooManyAttributes, // an element has more attributes than allowed, repeats included
    tooManyNames,      // the text holds more distinct element and attribute names than allowed
    valueTooLong,      // an attribute value, as JUCE reads it, is longer than allowed
    tooCostly,         // JUCE would spend time or memory out of proportion to the text
    unsafe             // JUCE's parser would read past the text, loop for ever or recurse without limit
};

struct XmlParseWalkLimits
{
    int maxDepth;                // the root is at depth 1
    int maxAttributesPerElement; // counted as JUCE reads them, repeats included
    int maxDistinctNames;        // element and attribute names, as JUCE's string pool receives them
    int maxValueBytes;           // an attribute value's UTF-8 bytes, as JUCE reads it

    // What the tree built from the document may gain before it is saved
    // again: names that may be added anywhere, and a property that the root
    // and each of its children may gain. They count as if present, so that
    // what is saved after a restore passes the limits in turn.
    std::vector<std::string_view> addedNames;
    std::string_view addedToRoot, addedToRootChildren;
};

struct XmlParseWalk
{
    XmlParseWalkResult result;

    // Byte ranges of the text, in order, each an attribute (its name to its
    // closing quote) that repeats the name of an earlier one in the same start
    // tag, as the tree built from the document would name it.
    std::vector<juce::Range<int>> repeatedAttributes;
};

// Follows a text step by step as JUCE's XmlDocument parses it (parseXML, which
// this must be kept in line with), building nothing and without recursion, up
// to the end of the root element. The parser recurses once per nested element,
// has a few flaws on input no XML writer produces, and takes time or memory
// out of proportion to some texts (see KorvelStateText.h); this walk finds
// them before the parser runs. The text must be well-formed UTF-8.
XmlParseWalk walkAsJuceParses (const juce::String& text, const XmlParseWalkLimits& limits);
} // namespace korvel

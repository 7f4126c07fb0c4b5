#pragma once

#include <juce_core/juce_core.h>

namespace korvel
{
enum class XmlParseWalkResult
{
    whole,      // the root element is whole and JUCE can parse the text safely
    incomplete, // the root element, or a start tag within it, is not whole
    tooDeep,    // elements nest deeper than allowed
    unsafe      // JUCE's parser would read past the text, loop for ever or recurse without limit
};

// Follows a text step by step as JUCE's XmlDocument parses it (parseXML, which
// this must be kept in line with), building nothing and without recursion, up
// to the end of the root element. The parser recurses once per nested element
// and has a few flaws on input no XML writer produces; this walk finds them
// before the parser runs. The text must be well-formed UTF-8.
XmlParseWalkResult walkAsJuceParses (const juce::String& text, int maxDepth);
} // namespace korvel

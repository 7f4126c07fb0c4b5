#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace korvel
{
// Limits on a restored state's text. Each is far above what this plug-in
// writes and what a person editing a state would, and keeps the time JUCE
// takes to parse the text, build the tree and save it again in proportion to
// the text (the benchmarks' state rows measure this). What the plug-in may add
// to a restored tree before saving it counts as present (the names "PARAM",
// "id", "value" and "guiScale", a "guiScale" on the root and a "value" on each
// of its children), so a state it saved always passes the limits again.
//
// The deepest nesting of elements, the root being at depth 1. This plug-in
// writes 2. JUCE's parser takes a stack frame pair per level (about 0.3 KB in
// a release build, nearly 2 KB under AddressSanitizer, where 256 KB of stack
// last some 130 levels), and so does every other recursive walk of a restored
// document, so the limit keeps all of them far from a small stack.
inline constexpr int maxStateNestingDepth = 32;

// The attributes of one element, counted as JUCE's parser reads them, repeats
// included. This plug-in writes at most 2. ValueTree::createXml adds each
// property by walking the attributes the element already has, so a save costs
// the square of an element's property count.
inline constexpr int maxStateElementAttributes = 256;

// Distinct element and attribute names in the text. This plug-in writes 5
// ("PARAMS", "PARAM", "id", "value", "guiScale"). Every name becomes a JUCE
// Identifier, kept in one sorted array for the whole process, and each new
// one is inserted into it, moving the entries after it.
inline constexpr int maxStateDistinctNames = 1024;

// The UTF-8 bytes of one attribute value as JUCE reads it (references
// expanded). This plug-in writes numbers. JUCE's parser builds a value by
// appending each run of characters and each reference to a String that grows
// by exactly what it needs, copying it every time, so a value of n bytes can
// cost n * n / 2 bytes copied.
inline constexpr int maxStateValueBytes = 16384;

// The text of a state block as JUCE's parser should read it, or nothing when
// the block must be ignored. The text is what AudioProcessor::getXmlFromBinary
// would parse: the count from bytes 4 to 7, cut to the data present, up to its
// first zero byte. Nothing is returned when
//  - it is not well-formed UTF-8 (JUCE steps over a multi-byte character by
//    its first byte alone, so a stray lead byte, or a text ending inside a
//    character, makes it read past the end of the text and of the host's
//    data; an overlong form is read as one character in one place and as its
//    bytes in another, so the saved text differs from what was read);
//  - its root element, or an element within it, is not whole: cut by the
//    count or the data's size, or with a start tag that JUCE stops reading
//    early (JUCE returns what it read so far, without an error);
//  - it passes one of the limits above;
//  - JUCE's parser would run into one of its flaws: a character reference at
//    the end of the text, or one for a code beyond Unicode; an entity outside
//    attribute values whose expansion starts with '<'; a processing
//    instruction within an element followed by text; a DTD that declares
//    entities;
//  - JUCE would spend time or memory out of proportion to the text: an entity
//    other than XML's five in a document with a DTD (each is compared with
//    every token of the DTD), or a "base64:" attribute whose value declares a
//    size that is negative (JUCE's allocation throws) or more than its
//    characters carry (JUCE allocates and copies it, up to 2 GB).
// Anything else is left to JUCE, which rejects some of it itself.
//
// An attribute that repeats a name in its start tag is cut from the text, so
// the first of them is the one the tree holds, the one everything reads and
// the one a save writes. (JUCE keeps every repeat, and a save would write the
// last.) An attribute that JUCE decodes as base64 counts under the property
// name it gives.
std::optional<juce::String> stateTextToRestore (const void* data, int sizeInBytes);
} // namespace korvel

#pragma once

namespace korvel
{
// The deepest nesting of elements a restored state may have, the root being
// at depth 1. This plug-in writes 2; hand-edited or foreign states rarely go
// beyond a handful. JUCE's parser takes a stack frame pair per level (about
// 0.3 KB in a release build, nearly 2 KB under AddressSanitizer, where 256 KB
// of stack last some 130 levels), and so does every other recursive walk of a
// restored document, so the limit keeps all of them far from a small stack.
inline constexpr int maxStateNestingDepth = 32;

// Whether the text of a state block may be handed to JUCE's XML parser and
// applied. It may not when
//  - it is not well-formed UTF-8 (JUCE steps over a multi-byte character by
//    its first byte alone, so a stray lead byte, or a text ending inside a
//    character, makes it read past the end of the text and of the host's
//    data; an overlong form is read as one character in one place and as its
//    bytes in another, so the saved text differs from what was read);
//  - its root element, or an element within it, is not whole: cut by the
//    count or the data's size, or with a start tag that JUCE stops reading
//    early (JUCE returns what it read so far, without an error);
//  - elements nest deeper than maxStateNestingDepth;
//  - JUCE's parser would run into one of its flaws: a character reference at
//    the end of the text, or one for a code beyond Unicode; an entity outside
//    attribute values whose expansion starts with '<'; a processing
//    instruction within an element followed by text; a DTD that declares
//    entities.
// Anything else is left to JUCE, which rejects some of it itself.
bool isAcceptableStateText (const void* data, int sizeInBytes);
} // namespace korvel

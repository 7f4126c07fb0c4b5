#pragma once

namespace korvel
{
// Whether the text of a state block can be handed to JUCE's XML parser. Only
// texts this plug-in never writes fail: ill-formed UTF-8, malformed references,
// processing instructions after the root element starts, and document type
// declarations, on which JUCE 7's parser reads out of bounds, loops for ever or
// recurses without limit. A block that fails is treated like one that does not
// parse. Blocks that JUCE rejects before reading any text pass.
bool isSafeStateText (const void* data, int sizeInBytes);
} // namespace korvel

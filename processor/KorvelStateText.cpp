#include "processor/KorvelStateText.h"

#include "processor/KorvelParameters.h"
#include "processor/KorvelXmlParseWalk.h"

#include <string_view>

namespace
{
// The bytes that AudioProcessor::getXmlFromBinary hands to JUCE's XML parser:
// the count from bytes 4 to 7, cut to the data present, up to its first zero
// byte. Empty when getXmlFromBinary rejects the block before reading any text,
// and JUCE's parser rejects an empty text.
std::string_view unwrappedText (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"

    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto count = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (count <= 0)
        return {};

    const std::string_view text (bytes + 8, static_cast<size_t> (juce::jmin (count, sizeInBytes - 8)));
    return text.substr (0, text.find ('\0'));
}

// Well-formed UTF-8 as RFC 3629 defines it: no stray or missing continuation
// bytes, no overlong forms, no surrogates, nothing above U+10FFFF.
bool isWellFormedUtf8 (std::string_view text)
{
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char> (text[i]);

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The range of the first continuation byte depends on the lead byte;
        // every further one is 0x80..0xbf.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)      length = 2;
        else if (lead == 0xe0)                 { length = 3; low = 0xa0; }
        else if (lead == 0xed)                 { length = 3; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef) length = 3;
        else if (lead == 0xf0)                 { length = 4; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3) length = 4;
        else if (lead == 0xf4)                 { length = 4; high = 0x8f; }
        else                                   return false;

        if (text.size() - i < length)
            return false;

        for (size_t k = 1; k < length; ++k)
        {
            const auto byte = static_cast<unsigned char> (text[i + k]);

            if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xbf))
                return false;
        }

        i += length;
    }

    return true;
}
} // namespace

namespace korvel
{
std::optional<juce::String> stateTextToRestore (const void* data, int sizeInBytes)
{
    const auto bytes = unwrappedText (data, sizeInBytes);

    if (! isWellFormedUtf8 (bytes))
        return {};

    // The same text getXmlFromBinary gives the parser.
    auto text = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());

    // The processor adds children "PARAM" with an "id" for parameters that a
    // document lacks and writes their "value", and the editor writes the
    // root's "guiScale": a restored tree may gain these before it is saved.
    const XmlParseWalkLimits limits {
        maxStateNestingDepth,
        maxStateElementAttributes,
        maxStateDistinctNames,
        maxStateValueBytes,
        { TreeIds::parameter, TreeIds::id, TreeIds::value, TreeIds::guiScale },
        TreeIds::guiScale,
        TreeIds::value,
    };

    const auto walk = walkAsJuceParses (text, limits);

    if (walk.result != XmlParseWalkResult::whole)
        return {};

    if (walk.repeatedAttributes.empty())
        return text;

    // The text less each repeated attribute. Before a cut stands an earlier
    // attribute's closing quote, perhaps with white space or comments after
    // it, and after the cut white space, another attribute or the tag's end,
    // so JUCE reads the rest of the start tag as before.
    juce::MemoryOutputStream kept (bytes.size());
    auto from = 0;

    for (const auto& cut : walk.repeatedAttributes)
    {
        kept.write (bytes.data() + from, (size_t) (cut.getStart() - from));
        from = cut.getEnd();
    }

    kept.write (bytes.data() + from, bytes.size() - (size_t) from);
    return kept.toUTF8();
}
} // namespace korvel

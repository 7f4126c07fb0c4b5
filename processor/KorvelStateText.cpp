#include "processor/KorvelStateText.h"

#include "processor/KorvelXmlParseWalk.h"

#include <cstdint>
#include <string_view>

namespace
{
// The text that AudioProcessor::getXmlFromBinary hands to JUCE's XML parser:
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
bool isAcceptableStateText (const void* data, int sizeInBytes)
{
    const auto bytes = unwrappedText (data, sizeInBytes);

    if (! isWellFormedUtf8 (bytes))
        return false;

    // The same text getXmlFromBinary gives the parser.
    const auto text = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    return walkAsJuceParses (text, maxStateNestingDepth) == XmlParseWalkResult::whole;
}
} // namespace korvel

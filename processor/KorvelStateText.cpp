#include "processor/KorvelStateText.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string_view>

namespace
{
// The text that AudioProcessor::getXmlFromBinary hands to JUCE's XML parser:
// the count from bytes 4 to 7, cut to the data present, up to its first zero
// byte. Empty when getXmlFromBinary rejects the block before reading any text.
std::string_view unwrappedText (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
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

// Every "&" must start a reference as XML defines it. A character reference
// is "&#x" and 1 to 8 hex digits, or "&#" and 1 to 12 decimal digits (JUCE's
// own limits), then ";", for a character from U+0001 to U+10FFFF that is no
// surrogate; JUCE writes control characters that way. An entity reference is
// "&", a name of ASCII letters, digits, "_", ":", "." and "-" not starting
// with a digit, ".", or "-", then ";", like the "&amp;" and "&lt;" JUCE writes.
bool hasOnlyWellFormedReferences (std::string_view text)
{
    const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
    const auto isNameStart = [] (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; };

    for (auto position = text.find ('&'); position != std::string_view::npos; position = text.find ('&', position + 1))
    {
        auto i = position + 1;

        if (i < text.size() && text[i] == '#')
        {
            ++i;
            const auto hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
            i += hex ? 1 : 0;

            const auto firstDigit = i;
            std::uint64_t code = 0;

            while (i < text.size() && i - firstDigit < (hex ? 8u : 12u))
            {
                const auto c = text[i];
                const auto digit = isDigit (c) ? c - '0'
                                 : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                                 : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                 : -1;
                if (digit < 0)
                    break;

                code = code * (hex ? 16u : 10u) + static_cast<std::uint64_t> (digit);
                ++i;
            }

            if (i == firstDigit || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;
        }
        else
        {
            if (i >= text.size() || ! isNameStart (text[i]))
                return false;

            while (i < text.size() && (isNameStart (text[i]) || isDigit (text[i]) || text[i] == '.' || text[i] == '-'))
                ++i;
        }

        if (i >= text.size() || text[i] != ';')
            return false;
    }

    return true;
}

// Texts that JUCE 7's XML parser cannot be trusted with, none of which this
// plug-in ever writes. Each is treated like a block that fails to parse.
//  - UTF-8 that is not well-formed: JUCE steps over a multi-byte character by
//    its first byte alone, so a stray lead byte, or a text ending inside a
//    character, makes it read past the end of the text and of the host's
//    data; and an overlong form is read as one character in one place and as
//    its bytes in another, so the saved text differs from what was read.
//  - A processing instruction ("<?") anywhere but before the root element:
//    inside an element, one followed by text sends the parser round the same
//    characters for ever.
//  - A reference that is not well-formed: after a bad character reference
//    JUCE skips a character unseen, which may be the end of the text; and it
//    parses the name of an unknown entity that starts with "<" as markup,
//    running past the end of that name.
//  - A document type declaration: the entities it declares are expanded
//    recursively, with no limit, so an entity that refers to itself overflows
//    the stack.
bool isSafeForJuceXmlParser (std::string_view text)
{
    if (! isWellFormedUtf8 (text) || ! hasOnlyWellFormedReferences (text))
        return false;

    // Skip the declaration and any other instruction before the root element,
    // as the parser's header does.
    constexpr auto whitespace = " \t\n\v\f\r";
    auto position = text.find_first_not_of (whitespace);

    while (position != std::string_view::npos && text.substr (position, 2) == "<?")
    {
        const auto end = text.find ("?>", position + 2);

        if (end == std::string_view::npos)
            return true; // unterminated: the parser rejects it

        position = text.find_first_not_of (whitespace, end + 2);
    }

    if (position == std::string_view::npos)
        return true;

    const auto rest = text.substr (position);
    return rest.find ("<?") == std::string_view::npos && rest.find ("<!DOCTYPE") == std::string_view::npos;
}
} // namespace

namespace korvel
{
bool isSafeStateText (const void* data, int sizeInBytes)
{
    return isSafeForJuceXmlParser (unwrappedText (data, sizeInBytes));
}
} // namespace korvel

#include "processor/KorvelXmlParseWalk.h"

#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>

// Every step below is the step JUCE's XmlDocument takes at the same point, on
// the same characters, with the same juce::CharPointer_UTF8 operations, so that
// the walk ends where the parser would and sees the nesting it would build. The
// functions carry the names of the parser's own (parseHeader, readNextElement's
// start tag, readChildElements' loop, readQuotedString, readEntity).

namespace
{
using korvel::XmlParseWalkResult;
using CharPointer = juce::String::CharPointerType;

// JUCE's test for a character of an element or attribute name: a table for
// the first 160 code points, then letters and digits as the C library sees them.
bool isIdentifierChar (juce::juce_wchar c) noexcept
{
    static constexpr juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

    if ((int) c < (int) std::size (legalChars) * 32)
        return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;

    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

CharPointer findEndOfToken (CharPointer p) noexcept
{
    while (isIdentifierChar (*p))
        ++p;

    return p;
}

std::string_view viewOf (CharPointer start, CharPointer end) noexcept
{
    return { start.getAddress(), static_cast<size_t> (end.getAddress() - start.getAddress()) };
}

// ValueTree::fromXml hands the value of an attribute named "base64:<name>" to
// MemoryBlock::fromBase64Encoding, which reads the number before the value's
// first '.' (with String::getIntValue) as a size and allocates that many bytes,
// whatever follows; the property is then named <name>. A value without '.'
// stays text under the attribute's own name.
constexpr std::string_view base64Prefix = "base64:";

enum class Base64Value
{
    text,      // no '.': the property keeps the attribute's name and its text
    decodes,   // a size that the characters after the '.' can carry
    oversized  // a negative size (JUCE's allocation throws) or one beyond the data
};

Base64Value readBase64Value (std::string_view value)
{
    const auto dot = value.find ('.');

    if (dot == std::string_view::npos)
        return Base64Value::text;

    const auto size = juce::String::fromUTF8 (value.data(), (int) dot).getIntValue();

    // Every character after the '.' carries 6 bits at most; JUCE's own
    // encoding of n bytes is ceil (4n / 3) characters.
    juce::int64 characters = 0;

    for (const auto byte : value.substr (dot + 1))
        if ((static_cast<unsigned char> (byte) & 0xc0) != 0x80)
            ++characters;

    return size >= 0 && size <= characters * 3 / 4 ? Base64Value::decodes : Base64Value::oversized;
}

// What JUCE's readQuotedString builds of an attribute value: its length in
// UTF-8 bytes and, when asked for, its text.
struct AttributeValue
{
    explicit AttributeValue (bool keepText) : keepsText (keepText) {}

    void append (std::string_view piece)
    {
        bytes += piece.size();

        if (keepsText)
            text.append (piece);
    }

    // JUCE appends a character reference's code as one character: nothing
    // for code 0, else its UTF-8 bytes.
    void appendCharacter (juce::juce_wchar c)
    {
        if (c == 0)
            return;

        char utf8[8] {};
        juce::CharPointer_UTF8 end (utf8);
        end.write (c);
        append ({ utf8, static_cast<size_t> (end.getAddress() - utf8) });
    }

    const bool keepsText;
    size_t bytes = 0;
    std::string text;
};

class ParseWalk
{
public:
    ParseWalk (const juce::String& text, const korvel::XmlParseWalkLimits& limitsToApply) :
        textStart (text.getCharPointer()), input (textStart), limits (limitsToApply)
    {
        for (const auto name : limits.addedNames)
            names.try_emplace (name, 0);
    }

    korvel::XmlParseWalk run()
    {
        // JUCE rejects an empty text, an unterminated declaration and an
        // unterminated DTD before it reads any element.
        if (input.isEmpty() || ! parseHeader() || ! parseDtd())
            return { refused() ? refusal : XmlParseWalkResult::incomplete, {} };

        const auto result = walkRootElement();

        if (result != XmlParseWalkResult::whole)
            repeatedAttributes.clear();

        return { result, std::move (repeatedAttributes) };
    }

private:
    enum class StartTag
    {
        none,      // no element here: JUCE returns no element
        empty,     // "<name .../>"
        open,      // "<name ...>": its children follow
        unfinished // JUCE stopped inside the tag and returns the element as far as it got
    };

    enum class ChildStep
    {
        carryOn,     // text, a comment or a CDATA section
        emptyChild,  // a whole empty element
        childOpened, // a child's start tag: the walk descends into its children
        childUnfinished,
        closed, // the element's end tag, up to its '>'
        ended   // the element's children stop without an end tag
    };

    const CharPointer textStart;
    CharPointer input;
    const korvel::XmlParseWalkLimits limits;
    bool outOfData = false;
    bool hasDtd = false;

    // Why the walk stopped early; whole while it has not.
    XmlParseWalkResult refusal = XmlParseWalkResult::whole;

    // Every distinct name read so far, each with the number of the last start
    // tag holding an attribute of that name (0 for none).
    std::unordered_map<std::string_view, int> names;
    int startTagNumber = 0;
    std::vector<juce::Range<int>> repeatedAttributes;

    // The property that the element whose start tag is read next may gain.
    std::string_view nextElementMayGain;

    bool refused() const noexcept
    {
        return refusal != XmlParseWalkResult::whole;
    }

    // Always false, so that a caller can return it.
    bool refuse (XmlParseWalkResult why) noexcept
    {
        if (! refused())
            refusal = why;

        return false;
    }

    int offsetOf (CharPointer p) const noexcept
    {
        return static_cast<int> (p.getAddress() - textStart.getAddress());
    }

    // The entry for a name, made the first time it is read; nullptr once the
    // text holds more distinct names than allowed. JUCE's string pool keeps
    // one sorted array for every name in the process and inserts each new one
    // into it, so many new names cost time that grows with their square.
    int* noteName (std::string_view name)
    {
        const auto [entry, isNew] = names.try_emplace (name, 0);

        if (isNew && static_cast<int> (names.size()) > limits.maxDistinctNames)
        {
            refuse (XmlParseWalkResult::tooManyNames);
            return nullptr;
        }

        return &entry->second;
    }

    // The element's start tag must be whole, and so must every element in
    // it, each closed by an end tag; JUCE would take a text cut anywhere in
    // the root's start or end tag as a document, and applying the start of a
    // document would reset what it lacks.
    XmlParseWalkResult walkRootElement()
    {
        nextElementMayGain = limits.addedToRoot;
        const auto rootTag = readStartTag();

        if (refused())
            return refusal;

        if (rootTag != StartTag::open)
            return rootTag == StartTag::empty ? XmlParseWalkResult::whole : XmlParseWalkResult::incomplete;

        // The parser recurses once per element level; here it is a count.
        // The root is at depth 1.
        for (auto depth = 1;;)
        {
            nextElementMayGain = depth == 1 ? limits.addedToRootChildren : std::string_view();
            const auto step = readChildStep();

            if (refused())
                return refusal;

            if ((step == ChildStep::emptyChild || step == ChildStep::childOpened) && depth + 1 > limits.maxDepth)
                return XmlParseWalkResult::tooDeep;

            switch (step)
            {
                case ChildStep::carryOn:
                case ChildStep::emptyChild:
                    break;

                case ChildStep::childOpened:
                    ++depth;
                    break;

                case ChildStep::closed:
                    if (--depth == 0)
                        return XmlParseWalkResult::whole;
                    break;

                case ChildStep::childUnfinished:
                case ChildStep::ended:
                    return XmlParseWalkResult::incomplete;
            }
        }
    }

    juce::juce_wchar readNextChar() noexcept
    {
        const auto c = input.getAndAdvance();

        if (c == 0)
        {
            outOfData = true;
            --input;
        }

        return c;
    }

    bool parseHeader()
    {
        skipNextWhiteSpace();

        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
        {
            const auto headerEnd = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));

            if (headerEnd.isEmpty())
                return false;

            input = headerEnd + 2;
            skipNextWhiteSpace();
        }

        return true;
    }

    // JUCE expands the entities a DTD declares recursively and without a
    // limit (one that refers to itself overflows the stack), and parses an
    // expansion that starts with '<' as elements. A DTD that declares none is
    // only skipped, unless the document refers to an entity (see readEntity).
    bool parseDtd()
    {
        if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
        {
            input += 9;
            const auto dtdStart = input;

            for (int n = 1; n > 0;)
            {
                const auto c = readNextChar();

                if (outOfData)
                    return false;

                if (c == '<')
                    ++n;
                else if (c == '>')
                    --n;
            }

            if (juce::String (dtdStart, input).containsIgnoreCase ("<!ENTITY"))
                return refuse (XmlParseWalkResult::unsafe);

            hasDtd = true;
        }

        return true;
    }

    // Skips white space, comments and processing instructions.
    void skipNextWhiteSpace()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();

            if (input.isEmpty())
            {
                outOfData = true;
                break;
            }

            if (*input == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;

                    if (! skipPast ("-->"))
                        break;

                    continue;
                }

                if (input[1] == '?')
                {
                    input += 2;

                    if (! skipPast ("?>"))
                        break;

                    continue;
                }
            }

            break;
        }
    }

    // Moves past the next `terminator` (of a comment or an instruction); when
    // there is none the text is used up.
    bool skipPast (const char* terminator)
    {
        const auto index = input.indexOf (juce::CharPointer_ASCII (terminator));

        if (index < 0)
        {
            outOfData = true;
            return false;
        }

        input += index + (int) std::strlen (terminator);
        return true;
    }

    // readNextElement, up to the end of the start tag.
    StartTag readStartTag()
    {
        skipNextWhiteSpace();

        if (outOfData || *input != '<')
            return StartTag::none;

        ++input;
        auto endOfToken = findEndOfToken (input);

        if (endOfToken == input)
        {
            // JUCE allows a gap between '<' and the name.
            skipNextWhiteSpace();
            endOfToken = findEndOfToken (input);

            if (endOfToken == input)
                return StartTag::none;
        }

        if (noteName (viewOf (input, endOfToken)) == nullptr)
            return StartTag::unfinished;

        input = endOfToken;
        ++startTagNumber;
        const auto mayGain = nextElementMayGain;

        for (auto attributes = 1;; ++attributes)
        {
            skipNextWhiteSpace();
            const auto c = *input;

            if ((c == '/' && input[1] == '>') || c == '>')
            {
                if (! leavesRoomFor (mayGain, attributes - 1))
                    return StartTag::unfinished;

                input += c == '>' ? 1 : 2;
                return c == '>' ? StartTag::open : StartTag::empty;
            }

            // An attribute: a name, '=' and a quoted value. Anything else
            // (the end of the text among it) ends the element here.
            if (! isIdentifierChar (c))
                return StartTag::unfinished;

            const auto nameStart = input;
            input = findEndOfToken (input);
            const auto name = viewOf (nameStart, input);
            skipNextWhiteSpace();

            if (readNextChar() != '=')
                return StartTag::unfinished;

            skipNextWhiteSpace();

            if (*input != '"' && *input != '\'')
                return StartTag::unfinished;

            AttributeValue value (name.starts_with (base64Prefix));
            readQuotedString (value);

            if (refused() || ! noteAttribute (attributes, nameStart, name, value))
                return StartTag::unfinished;
        }
    }

    // Whether an element of `attributes` may still gain the property named
    // `mayGain` when it lacks it.
    bool leavesRoomFor (std::string_view mayGain, int attributes)
    {
        if (attributes < limits.maxAttributesPerElement || mayGain.empty())
            return true;

        if (const auto entry = names.find (mayGain); entry != names.end() && entry->second == startTagNumber)
            return true;

        return refuse (XmlParseWalkResult::tooManyAttributes);
    }

    // Applies the limits to an attribute just read, and notes it when it
    // repeats a name of its start tag. The names are the ones the tree built
    // from the document gives its properties: an attribute that JUCE decodes
    // as base64 names a property without the prefix (both names are pooled).
    bool noteAttribute (int attributeNumber, CharPointer start, std::string_view name, const AttributeValue& value)
    {
        if (attributeNumber > limits.maxAttributesPerElement)
            return refuse (XmlParseWalkResult::tooManyAttributes);

        if (value.bytes > static_cast<size_t> (limits.maxValueBytes))
            return refuse (XmlParseWalkResult::valueTooLong);

        auto propertyName = name;

        if (value.keepsText)
        {
            const auto base64 = readBase64Value (value.text);

            if (base64 == Base64Value::oversized)
                return refuse (XmlParseWalkResult::tooCostly);

            if (base64 == Base64Value::decodes)
            {
                if (noteName (name) == nullptr)
                    return false;

                propertyName = name.substr (base64Prefix.size());
            }
        }

        auto* lastStartTag = noteName (propertyName);

        if (lastStartTag == nullptr)
            return false;

        if (*lastStartTag == startTagNumber)
            repeatedAttributes.emplace_back (offsetOf (start), offsetOf (input));

        *lastStartTag = startTagNumber;
        return true;
    }

    // JUCE appends each piece of the value (a run of characters, an entity's
    // expansion) to a String that grows by exactly what it needs, finding its
    // end and copying it every time, so a value of n bytes can cost n * n / 2;
    // the limit on a value's length bounds that.
    void readQuotedString (AttributeValue& value)
    {
        const auto quote = readNextChar();

        while (! outOfData)
        {
            const auto c = readNextChar();

            if (c == quote)
                break;

            --input;

            if (c == '&')
            {
                // Inside a value an expansion is only text, whatever it holds.
                readEntity (&value);

                if (refused())
                    return;
            }
            else
            {
                for (const auto start = input;;)
                {
                    const auto character = *input;

                    if (character == quote)
                    {
                        value.append (viewOf (start, input));
                        ++input;
                        return;
                    }

                    if (character == '&')
                    {
                        value.append (viewOf (start, input));
                        break;
                    }

                    if (character == 0)
                    {
                        outOfData = true;
                        break;
                    }

                    ++input;
                }
            }
        }
    }

    // One pass of readChildElements' loop.
    ChildStep readChildStep()
    {
        const auto preWhitespaceInput = input;
        skipNextWhiteSpace();

        if (outOfData)
            return ChildStep::ended;

        if (*input == '<')
        {
            const auto c1 = input[1];

            if (c1 == '/')
            {
                const auto closeTag = input.indexOf ((juce::juce_wchar) '>');

                if (closeTag < 0)
                    return ChildStep::ended;

                input += closeTag + 1;
                return ChildStep::closed;
            }

            if (c1 == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
            {
                input += 9;

                for (;; ++input)
                {
                    if (*input == 0)
                    {
                        outOfData = true;
                        break;
                    }

                    if (*input == ']' && input[1] == ']' && input[2] == '>')
                    {
                        input += 3;
                        break;
                    }
                }

                return ChildStep::carryOn;
            }

            switch (readStartTag())
            {
                case StartTag::none:
                    return ChildStep::ended;
                case StartTag::empty:
                    return ChildStep::emptyChild;
                case StartTag::open:
                    return ChildStep::childOpened;
                case StartTag::unfinished:
                    return ChildStep::childUnfinished;
            }
        }

        // Character data: JUCE reads it again from before the skipped white
        // space, stepping over comments but stopping at any other '<'.
        input = preWhitespaceInput;

        for (;;)
        {
            const auto c = *input;

            if (c == '<')
            {
                if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                {
                    input += 4;

                    if (! skipPast ("-->"))
                        return ChildStep::ended;

                    continue;
                }

                break;
            }

            if (c == 0)
            {
                outOfData = true;
                return ChildStep::ended;
            }

            if (c == '&')
            {
                // JUCE parses an expansion starting with '<' as elements of
                // its own, outside the text, nested one level deeper.
                if (readEntity (nullptr))
                    refuse (XmlParseWalkResult::unsafe);

                if (refused())
                    return ChildStep::ended;
            }
            else
            {
                while (*input != '<' && *input != '&' && *input != 0)
                    ++input;
            }
        }

        // Stopped where it started: at a processing instruction followed by
        // text, which the skip above steps over and this does not. JUCE goes
        // round the same characters for ever.
        if (input == preWhitespaceInput)
        {
            refuse (XmlParseWalkResult::unsafe);
            return ChildStep::ended;
        }

        return ChildStep::carryOn;
    }

    // Returns whether the expansion starts with '<' and has more after it,
    // and appends the expansion to `value` when there is one. With no entity
    // declared, an entity that is not one of XML's five expands to its own
    // name; with a DTD, JUCE first compares it with every token of the DTD.
    bool readEntity (AttributeValue* value)
    {
        ++input;

        const struct
        {
            const char* text;
            int length;
            std::string_view expansion;
        } predefined[] = {
            { "amp;", 4, "&" }, { "quot;", 5, "\"" }, { "apos;", 5, "'" }, { "lt;", 3, "<" }, { "gt;", 3, ">" },
        };

        for (const auto& entity : predefined)
        {
            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (entity.text), entity.length) == 0)
            {
                input += entity.length;

                if (value != nullptr)
                    value->append (entity.expansion);

                return false;
            }
        }

        if (*input == '#')
        {
            readCharacterReference (value);
            return false;
        }

        const auto closingSemiColon = input.indexOf ((juce::juce_wchar) ';');

        if (closingSemiColon < 0)
        {
            outOfData = true;

            if (value != nullptr)
                value->append ("&");

            return false;
        }

        // A DTD's tokens are compared with each such entity in turn: a long
        // DTD and many entities cost their product.
        if (hasDtd)
            return refuse (XmlParseWalkResult::tooCostly);

        const auto nameStart = input;
        const auto startsWithMarkup = *input == '<' && closingSemiColon > 1;
        input += closingSemiColon;

        if (value != nullptr)
            value->append (viewOf (nameStart, input));

        ++input;
        return startsWithMarkup;
    }

    // JUCE reads at most 8 hex or 12 decimal digits, then steps over the
    // character it stopped at without looking at it.
    void readCharacterReference (AttributeValue* value)
    {
        juce::int64 charCode = 0;
        ++input;

        if (*input == 'x' || *input == 'X')
        {
            ++input;
            auto numChars = 0;

            while (input[0] != ';')
            {
                const auto hexValue = juce::CharacterFunctions::getHexDigitValue (input[0]);

                if (hexValue < 0 || ++numChars > 8)
                {
                    // Stepping over the end of the text: JUCE reads on past it.
                    if (input[0] == 0)
                        refuse (XmlParseWalkResult::unsafe);

                    break;
                }

                charCode = (charCode << 4) | hexValue;
                ++input;
            }

            ++input;
        }
        else if (input[0] >= '0' && input[0] <= '9')
        {
            // Any character but ';' and the end counts as a digit here.
            for (auto numChars = 0;;)
            {
                const auto firstChar = input[0];

                if (firstChar == 0)
                    return;

                if (firstChar == ';' || ++numChars > 12)
                    break;

                charCode = charCode * 10 + ((int) firstChar - '0');
                ++input;
            }

            ++input;
        }
        else
        {
            // JUCE keeps the '&' and reads on from the character after '#'.
            if (value != nullptr)
                value->append ("&");

            return;
        }

        // The code, cut to 32 bits, is appended as a character. Beyond
        // Unicode's range JUCE's UTF-8 for it is not what it reads back.
        if ((juce::uint32) charCode > 0x10ffff)
            refuse (XmlParseWalkResult::unsafe);
        else if (value != nullptr)
            value->appendCharacter ((juce::juce_wchar) charCode);
    }
};
} // namespace

namespace korvel
{
XmlParseWalk walkAsJuceParses (const juce::String& text, const XmlParseWalkLimits& limits)
{
    return ParseWalk (text, limits).run();
}
} // namespace korvel

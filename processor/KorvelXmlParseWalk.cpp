#include "processor/KorvelXmlParseWalk.h"

#include <cstring>
#include <iterator>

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

class ParseWalk
{
public:
    ParseWalk (const juce::String& text, int maxDepthToAllow) : input (text.getCharPointer()), maxDepth (maxDepthToAllow)
    {
    }

    XmlParseWalkResult run()
    {
        // JUCE rejects an empty text, an unterminated declaration and an
        // unterminated DTD before it reads any element.
        if (input.isEmpty() || ! parseHeader() || ! parseDtd())
            return unsafe ? XmlParseWalkResult::unsafe : XmlParseWalkResult::incomplete;

        return walkRootElement();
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

    CharPointer input;
    const int maxDepth;
    bool outOfData = false;
    bool unsafe = false;

    // The element's start tag must be whole, and so must every element in
    // it, each closed by an end tag; JUCE would take a text cut anywhere in
    // the root's start or end tag as a document, and applying the start of a
    // document would reset what it lacks.
    XmlParseWalkResult walkRootElement()
    {
        const auto rootTag = readStartTag();

        if (unsafe)
            return XmlParseWalkResult::unsafe;

        if (rootTag != StartTag::open)
            return rootTag == StartTag::empty ? XmlParseWalkResult::whole : XmlParseWalkResult::incomplete;

        // The parser recurses once per element level; here it is a count.
        // The root is at depth 1.
        for (auto depth = 1;;)
        {
            const auto step = readChildStep();

            if (unsafe)
                return XmlParseWalkResult::unsafe;

            if ((step == ChildStep::emptyChild || step == ChildStep::childOpened) && depth + 1 > maxDepth)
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
    // only skipped.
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
            {
                unsafe = true;
                return false;
            }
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

        input = endOfToken;

        for (;;)
        {
            skipNextWhiteSpace();
            const auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return StartTag::empty;
            }

            if (c == '>')
            {
                ++input;
                return StartTag::open;
            }

            // An attribute: a name, '=' and a quoted value. Anything else
            // (the end of the text among it) ends the element here.
            if (! isIdentifierChar (c))
                return StartTag::unfinished;

            input = findEndOfToken (input);
            skipNextWhiteSpace();

            if (readNextChar() != '=')
                return StartTag::unfinished;

            skipNextWhiteSpace();

            if (*input != '"' && *input != '\'')
                return StartTag::unfinished;

            readQuotedString();

            if (unsafe)
                return StartTag::unfinished;
        }
    }

    void readQuotedString()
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
                readEntity();

                if (unsafe)
                    return;
            }
            else
            {
                for (;;)
                {
                    const auto character = *input;

                    if (character == quote)
                    {
                        ++input;
                        return;
                    }

                    if (character == '&')
                        break;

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
                if (readEntity() || unsafe)
                {
                    unsafe = true;
                    return ChildStep::ended;
                }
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
            unsafe = true;
            return ChildStep::ended;
        }

        return ChildStep::carryOn;
    }

    // Returns whether the expansion starts with '<' and has more after it.
    // With no entity declared, an entity that is not one of XML's five
    // expands to its own name.
    bool readEntity()
    {
        ++input;

        const struct
        {
            const char* text;
            int length;
        } predefined[] = { { "amp;", 4 }, { "quot;", 5 }, { "apos;", 5 }, { "lt;", 3 }, { "gt;", 3 } };

        for (const auto& entity : predefined)
        {
            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (entity.text), entity.length) == 0)
            {
                input += entity.length;
                return false;
            }
        }

        if (*input == '#')
        {
            readCharacterReference();
            return false;
        }

        const auto closingSemiColon = input.indexOf ((juce::juce_wchar) ';');

        if (closingSemiColon < 0)
        {
            outOfData = true;
            return false;
        }

        const auto startsWithMarkup = *input == '<' && closingSemiColon > 1;
        input += closingSemiColon + 1;
        return startsWithMarkup;
    }

    // JUCE reads at most 8 hex or 12 decimal digits, then steps over the
    // character it stopped at without looking at it.
    void readCharacterReference()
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
                        unsafe = true;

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
            return;
        }

        // The code, cut to 32 bits, is appended as a character. Beyond
        // Unicode's range JUCE's UTF-8 for it is not what it reads back.
        if ((juce::uint32) charCode > 0x10ffff)
            unsafe = true;
    }
};
} // namespace

namespace korvel
{
XmlParseWalkResult walkAsJuceParses (const juce::String& text, int maxDepth)
{
    return ParseWalk (text, maxDepth).run();
}
} // namespace korvel

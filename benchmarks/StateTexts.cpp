#include "StateTexts.h"

#include "processor/KorvelStateText.h"

#include <cstdio>

namespace
{
constexpr std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
constexpr std::string_view ownRoot = "<PARAMS guiScale=\"1.049999952316284\">";
constexpr std::string_view base64Root = "<PARAMS guiScale=\"1.049999952316284\" base64:blob=\"2000000000.AAAA\">";
constexpr std::string_view plainRoot = "<PARAMS>";
constexpr std::string_view rootEnd = "</PARAMS>";

// Appends piece (0), piece (1), ... while the text, with tailBytes still to
// come after it, stays within targetBytes.
template <typename Piece>
void fill (std::string& text, size_t targetBytes, size_t tailBytes, Piece&& piece)
{
    for (int i = 0;; ++i)
    {
        const auto next = piece (i);

        if (text.size() + next.size() + tailBytes > targetBytes)
            return;

        text += next;
    }
}

std::string ownChild (int i)
{
    static constexpr const char* children[] = { "<PARAM id=\"gain\" value=\"-12.5\"/>",
                                                "<PARAM id=\"polarity\" value=\"1.0\"/>",
                                                "<PARAM id=\"velocity\" value=\"0.0\"/>" };
    return children[i % 3];
}

// "<X0999999/>", "<X0999998/>", ...: each name sorts before every earlier one,
// so JUCE's sorted string pool inserts each ahead of them all, moving them.
// A 4 MB text holds fewer than 400,000 of them.
std::string descendingName (const char* prefix, int i)
{
    char name[64];
    std::snprintf (name, sizeof (name), "<%s%07d/>", prefix, 999999 - i);
    return name;
}

std::string withDeclaration (std::string_view root)
{
    std::string text;
    text += declaration;
    text += root;
    return text;
}

std::string ownStateText (std::string_view root, size_t targetBytes)
{
    auto text = withDeclaration (root);
    fill (text, targetBytes, rootEnd.size(), ownChild);
    return text.append (rootEnd);
}

// A <PARAMS> root holding the same child as often as fits.
std::string rootFilledWith (const std::string& child, size_t targetBytes)
{
    auto text = withDeclaration (plainRoot);
    fill (text, targetBytes, rootEnd.size(), [&child] (int) { return child; });
    return text.append (rootEnd);
}

std::string distinctAttributesText (size_t targetBytes)
{
    // The root's children count as carrying a "value" (the plug-in may give
    // them one before a save), so the last of the attributes is "value".
    std::string child = "<PARAM";

    for (int i = 0; i < korvel::maxStateElementAttributes - 1; ++i)
        child += " a" + std::to_string (i) + "=\"1.0\"";

    child += " value=\"1.0\"/>";

    return rootFilledWith (child, targetBytes);
}

std::string repeatedAttributeText (size_t targetBytes)
{
    std::string child = "<PARAM id=\"gain\"";

    for (int i = 1; i < korvel::maxStateElementAttributes; ++i)
        child += " value=\"-12.5\"";

    child += "/>";

    return rootFilledWith (child, targetBytes);
}

std::string oneLargeElementText (size_t targetBytes)
{
    auto text = withDeclaration ("<PARAMS");
    fill (text, targetBytes, 2, [] (int i) { return " a" + std::to_string (i) + "=\"1.0\""; });
    return text.append ("/>");
}

std::string descendingNamesText (size_t targetBytes)
{
    auto text = withDeclaration (plainRoot);
    fill (text, targetBytes, rootEnd.size(), [] (int i) { return descendingName ("X", i); });
    return text.append (rootEnd);
}

std::string longValuesText (size_t targetBytes)
{
    // Each "x&a;" reads as the two bytes "xa" (JUCE gives an unknown entity's
    // name), appended to the value as two pieces.
    std::string child = "<P v=\"";

    for (int i = 0; i < korvel::maxStateValueBytes / 2; ++i)
        child += "x&a;";

    child += "\"/>";

    return rootFilledWith (child, targetBytes);
}

std::string dtdEntitiesText (size_t targetBytes)
{
    constexpr std::string_view dtdStart = "<!DOCTYPE PARAMS [", dtdEnd = " ]>";

    auto text = withDeclaration (dtdStart);
    fill (text, targetBytes / 4, dtdEnd.size(), [] (int) { return std::string (" x"); });
    text += dtdEnd;
    text += plainRoot;
    fill (text, targetBytes, rootEnd.size(), [] (int) { return std::string ("&u;"); });
    return text.append (rootEnd);
}

std::string namesAtLimitText (size_t targetBytes, int generation)
{
    // The own state's five names ("PARAMS", "PARAM", "id", "value",
    // "guiScale") and these make exactly the limit.
    // A later generation's names sort before an earlier one's.
    char prefix[16];
    std::snprintf (prefix, sizeof (prefix), "G%06dX", 999999 - generation % 1000000);

    auto text = withDeclaration (ownRoot);

    for (int i = 0; i < korvel::maxStateDistinctNames - 5; ++i)
        text += descendingName (prefix, i);

    fill (text, targetBytes, rootEnd.size(), ownChild);
    return text.append (rootEnd);
}
} // namespace

namespace korvel::bench
{
std::string makeStateText (StateShape shape, size_t targetBytes, int generation)
{
    switch (shape)
    {
        case StateShape::ownState: return ownStateText (ownRoot, targetBytes);
        case StateShape::distinctAttributes: return distinctAttributesText (targetBytes);
        case StateShape::repeatedAttribute: return repeatedAttributeText (targetBytes);
        case StateShape::oneLargeElement: return oneLargeElementText (targetBytes);
        case StateShape::descendingNames: return descendingNamesText (targetBytes);
        case StateShape::longValues: return longValuesText (targetBytes);
        case StateShape::dtdEntities: return dtdEntitiesText (targetBytes);
        case StateShape::base64Size: return ownStateText (base64Root, targetBytes);
        case StateShape::namesAtLimit: return namesAtLimitText (targetBytes, generation);
    }

    return {};
}

juce::MemoryBlock wrapStateText (std::string_view text)
{
    juce::MemoryBlock block;

    {
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356); // "VC2!", little-endian
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
    }

    return block;
}
} // namespace korvel::bench

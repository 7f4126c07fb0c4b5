// State blocks that JUCE would parse, but only at a cost out of proportion to
// their size: too many attributes on one element, too many distinct names, an
// attribute value too long, entities looked up in a DTD, a base64 value
// declaring more than it holds. Each limit is tested at its edge, one past it
// and far past it; a refused block changes nothing.

#include "common/ProcessorTestHelpers.h"
#include "processor/KorvelStateText.h"

#include <gtest/gtest.h>

using namespace korvel::test;

namespace
{
const juce::String declaration = R"(<?xml version="1.0" encoding="UTF-8"?> )";
const juce::String gainChild = R"(<PARAM id="gain" value="-3.0"/>)";

struct Case
{
    const char* name;
    juce::String text; // the document after the declaration
    bool restores;
};

// Restores each case into a processor away from the defaults and checks that
// it took the gain of -3 dB the document carries, or changed nothing at all.
void expectRestoredOrIgnored (const std::vector<Case>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KorvelProcessor processor;
        setParameter (processor, "gain", -12.5f);
        setParameter (processor, "polarity", 1.0f);
        const auto before = saveState (processor);

        restore (processor, wrapText (declaration + c.text));

        if (c.restores)
        {
            EXPECT_EQ (rawValue (processor, "gain"), -3.0f);
            EXPECT_EQ (rawValue (processor, "polarity"), 0.0f);
        }
        else
        {
            EXPECT_EQ (saveState (processor), before);
        }
    }
}

// ` a0="1" a1="1" …`: `count` attributes with distinct names. (Built in a
// stream: appending to a juce::String copies it every time.)
juce::String distinctAttributes (int count, const juce::String& prefix = "a")
{
    juce::MemoryOutputStream attributes;

    for (auto i = 0; i < count; ++i)
        attributes << " " << prefix << i << "=\"1\"";

    return attributes.toString();
}

// `count` empty children with distinct names, each sorting before the last.
juce::String distinctChildren (int count)
{
    juce::MemoryOutputStream children;

    for (auto i = count; i > 0; --i)
        children << "<X" << juce::String (i).paddedLeft ('0', 6) << "/>";

    return children.toString();
}
} // namespace

TEST (StateLimits, AttributesOfOneElementAreCountedAsJuceReadsThemRepeatsIncluded)
{
    // What the plug-in may add counts as present: a "guiScale" on the root, a
    // "value" on each child. Repeats of "value" are read as the first.
    constexpr auto limit = korvel::maxStateElementAttributes;
    const auto onRoot = [] (int count, bool withGuiScale)
    {
        const auto attributes = withGuiScale ? R"( guiScale="1.5")" + distinctAttributes (count - 1)
                                             : distinctAttributes (count);
        return "<PARAMS" + attributes + ">" + gainChild + "</PARAMS>";
    };

    const auto onChild = [] (const juce::String& first, int count, bool repeats)
    {
        const auto others = repeats ? juce::String::repeatedString (R"( value="-6.0")", count - 2)
                                    : distinctAttributes (count - 2);
        return "<PARAMS><PARAM id=\"gain\" " + first + others + "/></PARAMS>";
    };

    const juce::String value (R"(value="-3.0")"), other (R"(b="-3.0")");

    expectRestoredOrIgnored ({
        { "root at the limit", onRoot (limit, true), true },
        { "root one over", onRoot (limit + 1, true), false },
        { "root far over", onRoot (100000, true), false },
        { "root at the limit without guiScale", onRoot (limit, false), false },
        { "child at the limit", onChild (value, limit, false), true },
        { "child one over", onChild (value, limit + 1, false), false },
        { "child at the limit without value", onChild (other, limit, false), false },
        { "one name repeated up to the limit", onChild (value, limit, true), true },
        { "one name repeated once more", onChild (value, limit + 1, true), false },
        { "one name repeated 100,000 times", onChild (value, 100000, true), false },
    });
}

TEST (StateLimits, DistinctNamesAreCountedAcrossElementsAndAttributes)
{
    // The documents hold "PARAMS", "PARAM", "id" and "value"; "guiScale"
    // counts as the editor may add it.
    constexpr auto others = korvel::maxStateDistinctNames - 5;
    const auto withChildren = [] (int count)
    { return "<PARAMS>" + gainChild + distinctChildren (count) + "</PARAMS>"; };

    // Names as attributes, spread over elements below the attribute limit.
    const auto withAttributeNames = [] (int count)
    {
        juce::String text ("<PARAMS>" + gainChild);

        for (auto first = 0; first < count; first += 200)
            text << "<X" << distinctAttributes (juce::jmin (200, count - first), "n" + juce::String (first) + "_")
                 << "/>";

        return text + "</PARAMS>";
    };

    // A "base64:" attribute that JUCE decodes also names a property without
    // the prefix: two names where a value without '.' brings one.
    const auto withBase64 = [] (const char* value)
    {
        return R"(<PARAMS base64:blob=")" + juce::String (value) + R"(">)" + gainChild + distinctChildren (others - 1)
               + "</PARAMS>";
    };

    expectRestoredOrIgnored ({
        { "element names at the limit", withChildren (others), true },
        { "element names one over", withChildren (others + 1), false },
        { "element names far over", withChildren (100000), false },
        { "attribute names at the limit", withAttributeNames (others - 1), true }, // and "X"
        { "attribute names one over", withAttributeNames (others), false },
        { "base64 text at the limit", withBase64 ("AAAA"), true },
        { "decoded base64 one over", withBase64 ("3.AAAA"), false },
        { "guiScale counts once", R"(<PARAMS guiScale="1.5">)" + gainChild + distinctChildren (others) + "</PARAMS>",
          true },
    });
}

TEST (StateLimits, AttributeValuesAreMeasuredAsJuceReadsThem)
{
    constexpr auto limit = korvel::maxStateValueBytes;
    const auto withNote = [] (const juce::String& note)
    { return R"(<PARAMS note=")" + note + R"(">)" + gainChild + "</PARAMS>"; };
    const auto text = [] (int bytes) { return juce::String::repeatedString ("x", bytes); };

    // "&#233;" reads as the two bytes of "é", "&amp;" as one, "&#0;" as none.
    const auto references = [] (int pairs) { return juce::String::repeatedString ("&#233;", pairs); };

    expectRestoredOrIgnored ({
        { "text at the limit", withNote (text (limit)), true },
        { "text one byte over", withNote (text (limit + 1)), false },
        { "references at the limit", withNote (references (limit / 2)), true },
        { "references one byte over", withNote (references (limit / 2) + "&amp;"), false },
        { "references to nothing add nothing", withNote (references (limit / 2) + "&#0;&#0;"), true },
        { "far over", withNote (text (1 << 20)), false },
    });
}

TEST (StateLimits, AValueAtTheLimitRestoresAgainOnceSavedWithReferences)
{
    // JUCE writes every character beyond ASCII as a reference: the saved text
    // is four times longer than the one restored, but reads as the same bytes.
    const auto note = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), korvel::maxStateValueBytes / 2);
    KorvelProcessor processor;
    restore (processor, wrapText (declaration + R"(<PARAMS note=")" + note + R"(">)" + gainChild + "</PARAMS>"));
    ASSERT_EQ (processor.parameters.state.getProperty ("note").toString(), note);

    const auto saved = saveState (processor);
    ASSERT_TRUE (stateText (saved).contains ("&#233;&#233;"));

    KorvelProcessor again;
    restore (again, saved);
    EXPECT_EQ (again.parameters.state.getProperty ("note").toString(), note);
    EXPECT_EQ (saveState (again), saved);
}

TEST (StateLimits, WorkOutOfProportionToTheTextIsRefused)
{
    const auto withBlob = [] (const char* value)
    {
        return R"(<PARAMS base64:blob=")" + juce::String (value) + R"(">)" + gainChild + "</PARAMS>";
    };

    expectRestoredOrIgnored ({
        // JUCE compares each entity it does not know with every token of a DTD.
        { "unknown entity with a DTD", "<!DOCTYPE PARAMS [ a b c ]><PARAMS>&u;" + gainChild + "</PARAMS>", false },
        { "unknown entity without a DTD", "<PARAMS>&u;" + gainChild + "</PARAMS>", true },
        { "DTD with XML's own entities", R"(<!DOCTYPE PARAMS [ a b c ]><PARAMS note="&amp;&#65;">)" + gainChild + "</PARAMS>",
          true },

        // The number before the '.' is the size JUCE allocates and copies.
        { "base64 of a negative size", withBlob ("-1.AAAA"), false },
        { "base64 of 2 GB", withBlob ("2000000000.AAAA"), false },
        { "base64 one byte beyond its characters", withBlob ("4.AAAA"), false },
        { "base64 of the size its characters carry", withBlob ("3.AAAA"), true },
        { "base64 of nothing", withBlob ("0."), true },
        { "base64 without a '.' is text", withBlob ("2000000000"), true },
    });
}

TEST (StateLimits, ABinaryPropertyRestoresAndSavesAsJuceWritesIt)
{
    KorvelProcessor processor;
    restore (processor, wrapText (declaration + R"(<PARAMS base64:blob="3.AAAA">)" + gainChild + "</PARAMS>"));

    const auto* blob = processor.parameters.state.getProperty ("blob").getBinaryData();
    ASSERT_NE (blob, nullptr);
    EXPECT_EQ (blob->getSize(), 3u);

    const auto saved = saveState (processor);
    EXPECT_TRUE (stateText (saved).startsWith (declaration + R"(<PARAMS base64:blob="3.AAAA"><PARAM id="gain")"));

    KorvelProcessor again;
    restore (again, saved);
    EXPECT_EQ (saveState (again), saved);
}

// State blocks that no Korvel ever saved but that a damaged project can hand
// over: each once made JUCE's XML parser read past the text, hang, overflow the
// stack, or give a tree whose next save restored to other values. The same
// inputs are kept as fuzzing regressions in fuzz/regressions/.

#include "common/ProcessorTestHelpers.h"
#include "processor/KorvelStateText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace korvel::test;

namespace
{
const juce::String declaration = R"(<?xml version="1.0" encoding="UTF-8"?> )";

// A processor away from the defaults, so that a block that is wrongly
// accepted shows.
void makeNonDefault (KorvelProcessor& processor)
{
    setParameter (processor, "gain", -12.5f);
    setParameter (processor, "polarity", 1.0f);
}

// Runs `work` on a thread with a stack of `stackBytes`, as a host's worker
// thread may have: far less than the 8 MB of a test's main thread.
void runOnStackOf (size_t stackBytes, std::function<void()> work)
{
    struct WorkThread final : juce::Thread
    {
        WorkThread (size_t stack, std::function<void()> f) : juce::Thread ("state restore", stack), function (std::move (f)) {}
        void run() override { function(); }
        std::function<void()> function;
    };

    WorkThread thread (stackBytes, std::move (work));
    ASSERT_TRUE (thread.startThread());
    ASSERT_TRUE (thread.waitForThreadToExit (-1));
}

juce::String repeated (const char* text, int times)
{
    return juce::String::repeatedString (text, times);
}
} // namespace

TEST (StateHostileInput, RepeatedAttributeKeepsTheFirstSoTheSaveRestoresTheSameValues)
{
    KorvelProcessor processor;
    restore (processor, wrapText (declaration + R"(<PARAMS><PARAM id="polarity" value="1" value="0.0"/>)"
                                                R"(<PARAM id="gain" id="velocity" value="-3"/></PARAMS>)"));

    EXPECT_EQ (rawValue (processor, "polarity"), 1.0f);
    EXPECT_EQ (rawValue (processor, "gain"), -3.0f);
    EXPECT_EQ (rawValue (processor, "velocity"), 0.0f);

    const auto saved = saveState (processor);
    EXPECT_EQ (stateText (saved), declaration + R"(<PARAMS><PARAM id="polarity" value="1"/><PARAM id="gain" value="-3"/>)"
                                                R"(<PARAM id="velocity"/></PARAMS>)");

    KorvelProcessor restored;
    restore (restored, saved);
    EXPECT_EQ (rawValue (restored, "polarity"), 1.0f);
    EXPECT_EQ (rawValue (restored, "gain"), -3.0f);
    EXPECT_EQ (saveState (restored), saved);
}

TEST (StateHostileInput, ADecodedBase64AttributeRepeatsThePropertyItNames)
{
    // JUCE decodes "base64:value" into a binary property named "value", which
    // the tree would then hold twice; the first of the two stays.
    const struct
    {
        const char* name;
        const char* child;
        const char* saved;
        float gain;
    } cases[] = {
        { "text first", R"(<PARAM id="gain" value="-3.0" base64:value="0."/>)", R"(<PARAM id="gain" value="-3.0"/>)", -3.0f },
        { "binary first", R"(<PARAM id="gain" base64:value="0." value="-3.0"/>)", R"(<PARAM id="gain" base64:value="0."/>)",
          0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KorvelProcessor processor;
        makeNonDefault (processor);
        restore (processor, wrapText (declaration + "<PARAMS>" + c.child + "</PARAMS>"));

        EXPECT_EQ (rawValue (processor, "gain"), c.gain);

        const auto saved = saveState (processor);
        EXPECT_TRUE (stateText (saved).startsWith (declaration + "<PARAMS>" + c.saved));

        KorvelProcessor restored;
        restore (restored, saved);
        EXPECT_EQ (saveState (restored), saved);
    }
}

TEST (StateHostileInput, TextsJuceCannotParseSafelyAreIgnored)
{
    const auto body = std::string (R"(<PARAMS><PARAM id="gain" value="-3.0"/>)");
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "stray UTF-8 lead byte at the end", body + "</PARAMS>\xfc" },
        { "text ending inside a character", body + "</PARAMS>\xe2\x82" },
        { "overlong UTF-8", "<\xc1\x8bm>" + body + "</PARAMS></\xc1\x8bm>" },
        { "UTF-8 surrogate", body + "<X a=\"\xed\xa0\x80\"/></PARAMS>" },
        { "instruction inside an element, then text", body + "<?p x?>text</PARAMS>" },
        { "self-referencing entity", R"(<!DOCTYPE PARAMS [<!ENTITY e "x&e;">]>)" + body + "&e;</PARAMS>" },
        { "instruction inside a child, then text", body + "<X><?p?> text</X></PARAMS>" },
        { "hex reference at the end after digits", body + "<X a=\"&#x4" },
        { "hex reference without digits at the end", body + "<X a=\"&#x" },
        { "decimal reference without ';'", body + "<X a=\"&#12a\"/></PARAMS>" },
        { "reference beyond U+10FFFF", body + "<X a=\"&#x110000;\"/></PARAMS>" },
        { "entity name starting with markup", body + "&<X>;</PARAMS>" },
        { "bare ampersand", body + "<X a=\"a & b\"/></PARAMS>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KorvelProcessor processor;
        makeNonDefault (processor);
        const auto before = saveState (processor);

        restore (processor, wrapBytes (declaration.toStdString() + c.text));

        EXPECT_EQ (rawValue (processor, "gain"), -12.5f);
        EXPECT_EQ (saveState (processor), before);
    }
}

TEST (StateHostileInput, DocumentsJuceReadsSafelyRestore)
{
    // Legal XML that JUCE's parser reads without harm, and references that are
    // not legal but that it reads harmlessly all the same (it misreads a
    // decimal reference of more than 12 digits, and turns a code of 0 into
    // nothing).
    const juce::String param = R"(<PARAM id="gain" value="-3.0"/>)";
    const struct
    {
        const char* name;
        juce::String text;
    } cases[] = {
        { "comment holding '&' and '<?'", "<PARAMS><!-- a & b <?x -->" + param + "</PARAMS>" },
        { "CDATA holding '&' and '<?'", "<PARAMS><![CDATA[ a & b <?x ]]>" + param + "</PARAMS>" },
        { "instruction after the root", "<PARAMS>" + param + "</PARAMS><?after the root?>" },
        { "instruction inside, before an element", "<PARAMS><?p?> " + param + "<?q?></PARAMS>" },
        { "DOCTYPE declaring no entities", R"(<!DOCTYPE PARAMS [<!ELEMENT PARAMS ANY>]><PARAMS>)" + param + "</PARAMS>" },
        { "decimal reference of 13 digits", R"(<PARAMS note="&#0000000000065;">)" + param + "</PARAMS>" },
        { "hex reference of 9 digits", R"(<PARAMS note="&#x000000041;">)" + param + "</PARAMS>" },
        { "reference to character 0", R"(<PARAMS note="a&#0;b">)" + param + "</PARAMS>" },
        { "hex reference with a bad digit", R"(<PARAMS note="&#xg;">)" + param + "</PARAMS>" },
        { "unknown entity", R"(<PARAMS note="&unknown;">&other;)" + param + "</PARAMS>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KorvelProcessor processor;
        makeNonDefault (processor);
        restore (processor, wrapText (declaration + c.text));

        EXPECT_EQ (rawValue (processor, "gain"), -3.0f);
        EXPECT_EQ (rawValue (processor, "polarity"), 0.0f);

        const auto saved = saveState (processor);
        KorvelProcessor restored;
        restore (restored, saved);
        EXPECT_EQ (saveState (restored), saved);
    }
}

TEST (StateHostileInput, NestingBeyondTheLimitIsIgnoredEvenOnASmallStack)
{
    // JUCE's parser recurses once per level, so deep nesting would overflow
    // the stack of the thread that restores. Extra elements are kept in the
    // tree and saved again, so a save walks the same depth.
    constexpr auto limit = korvel::maxStateNestingDepth;
    const auto nested = [] (int depth, bool closed)
    {
        // The root holds the gain and a chain of elements reaching `depth`.
        return "<PARAMS><PARAM id=\"gain\" value=\"-3.0\"/>" + repeated ("<x>", depth - 2) + "<x/>"
               + (closed ? repeated ("</x>", depth - 2) + "</PARAMS>" : juce::String());
    };

    const struct
    {
        const char* name;
        juce::String text;
        bool restores;
    } cases[] = {
        { "under the limit", nested (limit - 1, true), true },
        { "at the limit", nested (limit, true), true },
        { "just over the limit", nested (limit + 1, true), false },
        { "100,000 levels", nested (100000, true), false },
        { "100,000 levels, never closed", nested (100000, false), false },
        { "100,000 open tags alone", repeated ("<x>", 100000), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto block = wrapText (declaration + c.text);
        juce::MemoryBlock before, after, saved;
        float gain = 0.0f;

        // All on a 256 KB stack: the restore, the save after it, and the
        // processor's destruction with the tree.
        runOnStackOf (256 * 1024, [&]
        {
            KorvelProcessor processor;
            makeNonDefault (processor);
            before = saveState (processor);
            restore (processor, block);
            gain = rawValue (processor, "gain");
            after = saveState (processor);

            KorvelProcessor again;
            restore (again, after);
            saved = saveState (again);
        });

        EXPECT_EQ (gain, c.restores ? -3.0f : -12.5f);
        EXPECT_EQ (after == before, ! c.restores);
        EXPECT_EQ (saved, after);
    }
}

TEST (StateHostileInput, ExponentsTooLongForJuceReadAsTheirValues)
{
    // JUCE would overflow an int reading these exponents; they stand for an
    // infinity or 0, which the parameters then limit to their range.
    const struct
    {
        const char* name;
        const char* gain;
        float expected;
    } cases[] = {
        { "huge positive", "1e9999999999", 0.0f },
        { "huge negative", "-2.5E+00000000012345678901", -60.0f },
        { "tiny", "-1e-9999999999", 0.0f },
        { "zero digits", " 0.000e99999999999", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KorvelProcessor processor;
        setParameter (processor, "gain", -12.5f);
        restore (processor, wrapText (declaration + R"(<PARAMS guiScale="7e77777777777"><PARAM id="gain" value=")" + c.gain
                                      + R"("/></PARAMS>)"));

        EXPECT_EQ (rawValue (processor, "gain"), c.expected);
        EXPECT_TRUE (std::isinf ((double) processor.parameters.state.getProperty ("guiScale")));

        const auto saved = saveState (processor);
        KorvelProcessor restored;
        restore (restored, saved);
        EXPECT_EQ (rawValue (restored, "gain"), c.expected);
        EXPECT_EQ (saveState (restored), saved);
    }
}

TEST (StateHostileInput, WhatJuceWritesStillRestores)
{
    // JUCE writes control characters as decimal references and leaves other
    // characters as UTF-8; an instruction before the root is skipped.
    KorvelProcessor processor;
    restore (processor, wrapText (juce::String (R"(<?xml version="1.0" encoding="UTF-8"?> <?other?> )")
                                  + R"(<PARAMS note="a&#10;b &#x2713; &amp; )" + juce::String::fromUTF8 ("\xc3\xa9\xe2\x9c\x93\xf0\x9f\x8e\xb5")
                                  + R"("><PARAM id="gain" value="-3.0"/></PARAMS>)"));

    EXPECT_EQ (rawValue (processor, "gain"), -3.0f);
    EXPECT_EQ (processor.parameters.state.getProperty ("note").toString(),
               juce::String::fromUTF8 ("a\nb \xe2\x9c\x93 & \xc3\xa9\xe2\x9c\x93\xf0\x9f\x8e\xb5"));

    const auto saved = saveState (processor);
    KorvelProcessor restored;
    restore (restored, saved);
    EXPECT_EQ (saveState (restored), saved);
}

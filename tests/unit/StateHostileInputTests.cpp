// State blocks that no Korvel ever saved but that a damaged project can hand
// over: each once made JUCE's XML parser read past the text, hang, overflow the
// stack, or give a tree whose next save restored to other values. The same
// inputs are kept as fuzzing regressions in fuzz/regressions/.

#include "common/ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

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
        { "hex reference without digits at the end", body + "<X a=\"&#x" },
        { "hex reference with a bad digit", body + "<X a=\"&#xg;\"/></PARAMS>" },
        { "decimal reference without ';'", body + "<X a=\"&#12a\"/></PARAMS>" },
        { "reference to character 0", body + "<X a=\"&#0;\"/></PARAMS>" },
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

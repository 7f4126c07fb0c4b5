/*
 * Tests how KorvelProcessor saves its state as a block and restores it: an eight-byte header, the
 * state text, then one zero byte. A restore accepts a block only when the header is whole, the
 * count field is usable and the text it spans parses as a complete XML element. A rejected block
 * must leave the processor exactly as it was. An accepted block replaces the whole tree and
 * rebinds each parameter to the tree's children, limiting values to their ranges. Each test builds
 * blocks with the shared helpers (wrapText, bytesOf, restore, saveState, stateText) and compares
 * either parameter values or whole saved blocks.
 */
#include "common/ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>

using namespace korvel::test;

namespace
{
// The exact text a processor at its defaults saves, with every value written as "0.0"; tests
// compare saved text with it and wrap it to build blocks.
const juce::String freshText = R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMS><PARAM id="gain" value="0.0"/>)"
                               R"(<PARAM id="polarity" value="0.0"/><PARAM id="velocity" value="0.0"/></PARAMS>)";

// Prefixes the declaration JUCE writes, followed by the single space that comes before the root.
juce::String document (const juce::String& body)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?> )" + body;
}

// The block with its count field (bytes 4 to 7) set to `count`.
juce::MemoryBlock withCount (juce::MemoryBlock block, std::uint32_t count)
{
    // Writes in host byte order. The block is taken by value, so the caller's block keeps its
    // count. It must hold at least eight bytes.
    std::memcpy (static_cast<char*> (block.getData()) + 4, &count, 4);
    return block;
}

// A processor moved away from every default, with a "guiScale", so that any
// change a rejected block makes is visible.
void makeNonDefault (KorvelProcessor& processor)
{
    setParameter (processor, "gain", -12.5f);
    setParameter (processor, "polarity", 1.0f);
    setParameter (processor, "velocity", 1.0f);
    // "guiScale" is no parameter, so a restore that replaces the tree would drop it; checking it
    // shows a rejected block left the tree untouched.
    processor.parameters.state.setProperty ("guiScale", 1.5, nullptr);
}
} // namespace

TEST (State, FreshProcessorSavesThe163ByteBlock)
{
    KorvelProcessor processor;
    const auto block = saveState (processor);

    // 8 header bytes, 154 bytes of text and the closing zero byte: 8 + 154 + 1 = 163.
    ASSERT_EQ (block.getSize(), 163u);
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    const std::uint8_t header[] = { 0x56, 0x43, 0x32, 0x21, 0x9A, 0x00, 0x00, 0x00 };
    EXPECT_EQ (std::memcmp (bytes, header, 8), 0);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes + 8, 154), freshText);
    EXPECT_EQ (bytes[162], 0);

    // Saving into a block that already holds data replaces it.
    juce::MemoryBlock reused (1000, true);
    // getStateInformation must resize the destination, not append to it, for the 1000 zeroed bytes
    // to vanish.
    processor.getStateInformation (reused);
    EXPECT_EQ (reused, block);
}

TEST (State, SavesNumbersAsJuceWritesDoubles)
{
    KorvelProcessor processor;
    setParameter (processor, "gain", -6.0f);
    setParameter (processor, "velocity", 1.0f);
    processor.parameters.state.setProperty ("guiScale", (double) 1.05f, nullptr);

    // (double) 1.05f is not 1.05, so its exact double value is written out to 16 significant
    // digits, while whole values keep one decimal, as in "-6.0".
    EXPECT_EQ (stateText (saveState (processor)),
               document (R"(<PARAMS guiScale="1.049999952316284"><PARAM id="gain" value="-6.0"/>)"
                         R"(<PARAM id="polarity" value="0.0"/><PARAM id="velocity" value="1.0"/></PARAMS>)"));
}

TEST (State, RoundTripsAndRestoresDefaults)
{
    KorvelProcessor source;
    makeNonDefault (source);
    const auto saved = saveState (source);

    KorvelProcessor target;
    restore (target, saved);
    EXPECT_EQ (rawValue (target, "gain"), -12.5f);
    EXPECT_EQ (rawValue (target, "polarity"), 1.0f);
    EXPECT_EQ (rawValue (target, "velocity"), 1.0f);
    EXPECT_EQ (saveState (target), saved) << "a restored state saves back byte for byte";

    // The fresh block brings every default back and removes "guiScale".
    restore (target, saveState (*std::make_unique<KorvelProcessor>()));
    EXPECT_EQ (saveState (target).getSize(), 163u);
    EXPECT_EQ (stateText (saveState (target)), freshText);
    EXPECT_FALSE (target.parameters.state.hasProperty ("guiScale"));
}

TEST (State, IgnoresBlocksThatFailToUnwrapOrParse)
{
    const auto good = wrapText (freshText);
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    // A count of 60 ends the text after the declaration and partway into the first child, so the
    // root is never closed.
    const std::uint32_t cutInsideRoot = 60;

    const struct
    {
        const char* name;
        juce::MemoryBlock block;
        // Lets a case pass a size that differs from the block's own, such as 0 for the empty block
        // or -5 for a negative size.
        std::optional<int> size; // none: the block's own size
    } cases[] = {
        { "empty", {}, 0 },
        { "one byte", bytesOf ({ 0x56 }), 1 },
        { "header alone", bytesOf ({ 0x56, 0x43, 0x32, 0x21, 0x01, 0, 0, 0 }), 8 },
        { "negative size", good, -5 },
        { "wrong magic", wrongMagic, std::nullopt },
        { "count 0", withCount (good, 0), std::nullopt },
        { "count negative", withCount (good, 0x80000000u), std::nullopt },
        { "count -1", withCount (good, 0xFFFFFFFFu), std::nullopt },
        { "cut inside the root", withCount (good, cutInsideRoot), std::nullopt },
        { "not XML", wrapText ("just some text"), std::nullopt },
        { "empty text", wrapText (""), std::nullopt },
        { "only white space", wrapText ("   \n  "), std::nullopt },
        { "zero byte first", bytesOf ({ 0x56, 0x43, 0x32, 0x21, 10, 0, 0, 0, 0, '<', 'P', 'A', 'R', 'A', 'M', 'S', '/', '>', 0 }), std::nullopt },
        { "malformed element", wrapText ("<PARAMS><PARAM id=\"gain\" value=\"-1.0\"></PARAMS>"), std::nullopt },
        { "malformed declaration", wrapText ("<?xml version=\"1.0\" <PARAMS/>"), std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KorvelProcessor processor;
        makeNonDefault (processor);
        const auto before = saveState (processor);

        // Calls setStateInformation directly rather than restore, so that the sizes from the table
        // reach it unchanged.
        processor.setStateInformation (c.block.getData(), c.size.value_or ((int) c.block.getSize()));

        EXPECT_EQ (saveState (processor), before);
        EXPECT_EQ (rawValue (processor, "gain"), -12.5f);
        // The value 1.5 comes from makeNonDefault; if a restore had run, the property would be
        // gone or changed.
        EXPECT_EQ ((double) processor.parameters.state.getProperty ("guiScale"), 1.5);
    }
}

TEST (State, EveryCutOfABlockIsIgnoredUnlessItHoldsTheWholeRoot)
{
    // The block an editor at its default size leaves: 183 bytes of text.
    KorvelProcessor source;
    source.parameters.state.setProperty ("guiScale", (double) 1.05f, nullptr);
    const auto block = saveState (source);
    // 8 header bytes + 183 bytes of text + 1 zero byte = 192; textSize excludes the header and the
    // zero byte.
    ASSERT_EQ (block.getSize(), 192u);
    const auto textSize = (int) block.getSize() - 9;

    // Cut by the data's size (the count still says 183) or by the count.
    for (auto textLength = 1; textLength <= textSize; ++textLength)
    {
        for (const auto byCount : { false, true })
        {
            // The trace names the count for cuts by count, but the size actually passed for cuts
            // by size, which is textLength + 8.
            SCOPED_TRACE ((byCount ? "count " : "size ") + juce::String (byCount ? textLength : textLength + 8));
            KorvelProcessor processor;
            makeNonDefault (processor);
            const auto before = saveState (processor);

            // A cut by count leaves all 192 bytes in place. A cut by size passes textLength + 8
            // bytes, so even the full-length case omits the closing zero byte and must still
            // restore.
            if (byCount)
                restore (processor, withCount (block, (std::uint32_t) textLength));
            else
                processor.setStateInformation (block.getData(), textLength + 8);

            // Any text short of all 183 bytes misses at least the root's closing '>', so the
            // processor must be unchanged.
            if (textLength < textSize)
            {
                EXPECT_EQ (saveState (processor), before);
            }
            else
            {
                EXPECT_EQ (rawValue (processor, "gain"), 0.0f);
                // The cut at full length restores "guiScale" together with default parameters, so
                // the next save reproduces the source block byte for byte.
                EXPECT_EQ (saveState (processor), block);
            }
        }
    }
}

TEST (State, CountLimitsTheText)
{
    const auto text = document (R"(<PARAMS><PARAM id="gain" value="-3.0"/></PARAMS>)");

    // Count larger than the data: the text runs to the end of the data.
    auto longCount = withCount (wrapText (text), 0x7fffffff);

    // Bytes after the block are ignored: the count ends the text.
    auto trailing = wrapText (text);
    // These bytes lie beyond the counted text; reading them would break the document and make the
    // restore fail.
    trailing.append ("<junk", 5);

    // Both blocks must restore -3 dB: one because a count larger than the data stops at the data's
    // end, the other because the count stops the text before the extra bytes.
    for (const auto* block : { &longCount, &trailing })
    {
        KorvelProcessor processor;
        restore (processor, *block);
        EXPECT_EQ (rawValue (processor, "gain"), -3.0f);
    }
}

TEST (State, RebindsParametersFromWhateverDocumentIsRestored)
{
    const struct
    {
        const char* name;
        juce::String body;
        float gain, polarity, velocity;
        // Parameters missing from the restored tree are appended as children holding only an id.
        // Children the restore left alone keep their original text, such as "loud".
        juce::String savedBody; // what the next save writes
    } cases[] = {
        { "no declaration",
          "<PARAMS><PARAM id=\"gain\" value=\"-3.0\"/><PARAM id=\"polarity\" value=\"1\"/><PARAM id=\"velocity\" value=\"0\"/></PARAMS>",
          -3.0f, 1.0f, 0.0f,
          R"(<PARAMS><PARAM id="gain" value="-3.0"/><PARAM id="polarity" value="1"/><PARAM id="velocity" value="0"/></PARAMS>)" },
        { "other root, no children", "<Other/>", 0.0f, 0.0f, 0.0f,
          R"(<Other><PARAM id="gain"/><PARAM id="polarity"/><PARAM id="velocity"/></Other>)" },
        { "velocity missing",
          "<PARAMS><PARAM id=\"polarity\" value=\"1.0\"/><PARAM id=\"gain\" value=\"-1.0\"/></PARAMS>",
          -1.0f, 1.0f, 0.0f,
          R"(<PARAMS><PARAM id="polarity" value="1.0"/><PARAM id="gain" value="-1.0"/><PARAM id="velocity"/></PARAMS>)" },
        { "child without value takes the default", "<PARAMS><PARAM id=\"gain\"/></PARAMS>", 0.0f, 0.0f, 0.0f,
          R"(<PARAMS><PARAM id="gain"/><PARAM id="polarity"/><PARAM id="velocity"/></PARAMS>)" },
        { "value that is no number reads as 0",
          "<PARAMS><PARAM id=\"gain\" value=\"loud\"/><PARAM id=\"velocity\" value=\"yes\"/></PARAMS>", 0.0f, 0.0f, 0.0f,
          R"(<PARAMS><PARAM id="gain" value="loud"/><PARAM id="velocity" value="yes"/><PARAM id="polarity"/></PARAMS>)" },
        { "not-a-number reads as 0, infinities are limited",
          "<PARAMS><PARAM id=\"gain\" value=\"nan\"/><PARAM id=\"polarity\" value=\"-NaN\"/><PARAM id=\"velocity\" value=\"inf\"/></PARAMS>",
          0.0f, 0.0f, 1.0f,
          R"(<PARAMS><PARAM id="gain" value="0.0"/><PARAM id="polarity" value="0.0"/><PARAM id="velocity" value="1.0"/></PARAMS>)" },
        { "negative infinity is the bottom of the range",
          "<PARAMS><PARAM id=\"gain\" value=\"-inf\"/><PARAM id=\"other\" value=\"nan\"/></PARAMS>",
          -60.0f, 0.0f, 0.0f,
          R"(<PARAMS><PARAM id="gain" value="-60.0"/><PARAM id="other" value="nan"/><PARAM id="polarity"/><PARAM id="velocity"/></PARAMS>)" },
        { "values out of range are limited",
          "<PARAMS><PARAM id=\"gain\" value=\"-500\"/><PARAM id=\"polarity\" value=\"0.5\"/><PARAM id=\"velocity\" value=\"0.49\"/></PARAMS>",
          -60.0f, 1.0f, 0.0f,
          R"(<PARAMS><PARAM id="gain" value="-60.0"/><PARAM id="polarity" value="1.0"/><PARAM id="velocity" value="0.0"/></PARAMS>)" },
        { "gain above range", "<PARAMS><PARAM id=\"gain\" value=\"12\"/></PARAMS>", 0.0f, 0.0f, 0.0f,
          R"(<PARAMS><PARAM id="gain" value="0.0"/><PARAM id="polarity"/><PARAM id="velocity"/></PARAMS>)" },
        { "gain between steps snaps", "<PARAMS><PARAM id=\"gain\" value=\"-29.976\"/></PARAMS>", -30.0f, 0.0f, 0.0f,
          R"(<PARAMS><PARAM id="gain" value="-30.0"/><PARAM id="polarity"/><PARAM id="velocity"/></PARAMS>)" },
        { "extra children stay, other element names bind",
          "<PARAMS><Extra a=\"1\"><Deep/></Extra><Knob id=\"gain\" value=\"-2.0\"/><PARAM id=\"nothing\" value=\"3\"/></PARAMS>",
          -2.0f, 0.0f, 0.0f,
          R"(<PARAMS><Extra a="1"><Deep/></Extra><Knob id="gain" value="-2.0"/><PARAM id="nothing" value="3"/>)"
          R"(<PARAM id="polarity"/><PARAM id="velocity"/></PARAMS>)" },
        { "duplicate ids: the last stands",
          "<PARAMS><PARAM id=\"gain\" value=\"-5.0\"/><PARAM id=\"gain\" value=\"-7.0\"/></PARAMS>", -7.0f, 0.0f, 0.0f,
          R"(<PARAMS><PARAM id="gain" value="-5.0"/><PARAM id="gain" value="-7.0"/><PARAM id="polarity"/><PARAM id="velocity"/></PARAMS>)" },
        { "guiScale kept as its text", "<PARAMS guiScale=\"2\"/>", 0.0f, 0.0f, 0.0f,
          R"(<PARAMS guiScale="2"><PARAM id="gain"/><PARAM id="polarity"/><PARAM id="velocity"/></PARAMS>)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KorvelProcessor processor;
        restore (processor, wrapText (c.body));

        EXPECT_EQ (rawValue (processor, "gain"), c.gain);
        EXPECT_EQ (rawValue (processor, "polarity"), c.polarity);
        EXPECT_EQ (rawValue (processor, "velocity"), c.velocity);
        // Comparing the whole saved text checks both the children the restore added and any values
        // it rewrote.
        EXPECT_EQ (stateText (saveState (processor)), document (c.savedBody));
    }
}

TEST (State, LaterValueWritesGoToTheLastDuplicate)
{
    KorvelProcessor processor;
    // With two children whose id is "gain", the parameter binds to the second, which is why it
    // reads -7.0 in the table above.
    restore (processor, wrapText ("<PARAMS><PARAM id=\"gain\" value=\"-5.0\"/><PARAM id=\"gain\" value=\"-7.0\"/></PARAMS>"));
    setParameter (processor, "gain", -1.0f);

    // The first duplicate keeps its restored -5.0; only the child the parameter is bound to takes
    // the new value -1.0.
    EXPECT_EQ (stateText (saveState (processor)),
               document (R"(<PARAMS><PARAM id="gain" value="-5.0"/><PARAM id="gain" value="-1.0"/>)"
                         R"(<PARAM id="polarity"/><PARAM id="velocity"/></PARAMS>)"));
}

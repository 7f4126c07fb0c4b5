/*
 * Checks processBlock output. Each note-on with a nonzero velocity writes one sample, its click,
 * at its position in every channel. The click's value comes from gain, polarity and the velocity
 * switch. Every other sample is zero, and the MIDI buffer is emptied. Render pre-fills the buffer
 * with 0.25, processes one block, and then expectClicks compares every sample through bitsOf
 * rather than as a float comparison.
 */
#include "common/ProcessorTestHelpers.h"

#include <gtest/gtest.h>

using namespace korvel::test;

namespace
{
// Positions may lie outside the block; the clamping tests depend on that.
struct Event
{
    int position;
    juce::MidiMessage message;
};

// Defaults to channel 1 and note 60; a later test shows that neither changes the click.
juce::MidiMessage noteOn (int velocity, int channel = 1, int note = 60)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

// Renders one block into a buffer pre-filled with garbage, so that a missing
// clear shows up.
struct Render
{
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

    Render (KorvelProcessor& processor, int channels, int samples, const std::vector<Event>& events)
        : buffer (channels, samples)
    {
        // Any sample the processor fails to write stays at 0.25, so it fails the zero check in
        // expectClicks.
        for (int c = 0; c < channels; ++c)
            for (int s = 0; s < samples; ++s)
                buffer.setSample (c, s, 0.25f);

        for (const auto& e : events)
            midi.addEvent (e.message, e.position);

        processor.processBlock (buffer, midi);
    }

    // Every sample is zero except the listed ones, which hold `value` in all channels.
    void expectClicks (std::initializer_list<int> positions, float value) const
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int s = 0; s < buffer.getNumSamples(); ++s)
            {
                const bool isClick = std::find (positions.begin(), positions.end(), s) != positions.end();
                EXPECT_EQ (bitsOf (buffer.getSample (c, s)), bitsOf (isClick ? value : 0.0f)) << "channel " << c << " sample " << s;
            }
    }
};
} // namespace

TEST (Rendering, WorkedExamplesAreBitExact)
{
    const struct
    {
        float gain;
        float polarity;
        float velocity;
        int velocityByte;
        std::uint32_t expectedBits;
    } cases[] = {
        { 0.0f, 0, 0, 100, 0x3F800000 },  // 1.0
        { 0.0f, 1, 0, 100, 0xBF800000 },  // -1.0
        { -6.0f, 0, 0, 100, 0x3F004DCE }, // 0.501187205
        { -6.0f, 1, 1, 64, 0xBE81506F },  // -0.252566785
        { -6.0f, 0, 1, 127, 0x3F004DCE },
        { -6.0f, 0, 1, 9, 0x3D117A7C },   // not 0x3D117A7D (other multiplication orders)
        { -6.5f, 0, 0, 100, 0x3EF240E1 }, // not 0x3EF240E2 (exact exponent)
        { -20.0f, 0, 1, 32, 0x3CCE69A0 },
        { 0.0f, 0, 1, 9, 0x3D912244 },    // not 0x3D912245 (velocity / 127)
    };

    for (const auto& c : cases)
    {
        KorvelProcessor processor;
        // Each setting must come back unchanged from setParameter, so the row tests exactly the
        // value written in the table.
        ASSERT_EQ (setParameter (processor, "gain", c.gain), c.gain);
        ASSERT_EQ (setParameter (processor, "polarity", c.polarity), c.polarity);
        ASSERT_EQ (setParameter (processor, "velocity", c.velocity), c.velocity);

        // Worked example: -6 dB gives 10^(-6/20) = 0.501187. With polarity on and velocity byte
        // 64, that becomes -0.501187 × 64/127 = -0.252567. A byte of 127 gives the same value as
        // the switch off, because 127/127 = 1.
        Render render (processor, 2, 64, { { 5, noteOn (c.velocityByte) } });
        render.expectClicks ({ 5 }, std::bit_cast<float> (c.expectedBits));
        // The processor consumes the incoming MIDI rather than passing it on.
        EXPECT_TRUE (render.midi.isEmpty());
    }
}

TEST (Rendering, SilentBlockWithoutEvents)
{
    KorvelProcessor processor;
    Render render (processor, 2, 256, {});
    render.expectClicks ({}, 0.0f);
    EXPECT_TRUE (render.midi.isEmpty());
}

TEST (Rendering, OneClickAtTheNotePositionInEveryChannel)
{
    for (int channels : { 1, 2 })
    {
        KorvelProcessor processor;
        // The same single click appears at sample 37 in a mono buffer and in a stereo buffer.
        Render (processor, channels, 256, { { 37, noteOn (100) } }).expectClicks ({ 37 }, 1.0f);
    }

    KorvelProcessor processor;
    setParameter (processor, "velocity", 1.0f);
    // 64/127 = 0.503937 at 0 dB.
    Render (processor, 2, 256, { { 37, noteOn (64) } }).expectClicks ({ 37 }, 0.503937006f);
}

TEST (Rendering, OnlyNoteOnsWithVelocityClick)
{
    KorvelProcessor processor;
    const std::uint8_t sysex[] = { 0x7d, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09 };

    Render render (processor,
                   2,
                   128,
                   {
                       { 1, noteOn (0) },
                       { 2, juce::MidiMessage::noteOff (1, 60, (juce::uint8) 100) },
                       { 3, juce::MidiMessage::controllerEvent (1, 7, 100) },
                       { 4, juce::MidiMessage::pitchWheel (1, 9000) },
                       { 5, juce::MidiMessage::aftertouchChange (1, 60, 100) },
                       { 6, juce::MidiMessage::channelPressureChange (1, 100) },
                       { 7, juce::MidiMessage::programChange (1, 3) },
                       { 8, juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)) },
                   });

    // A note-on with velocity 0 makes no click, and neither does any of the other message kinds.
    render.expectClicks ({}, 0.0f);
    EXPECT_TRUE (render.midi.isEmpty());
}

TEST (Rendering, ChannelAndNoteNumberMakeNoDifference)
{
    KorvelProcessor processor;
    setParameter (processor, "velocity", 1.0f);

    // The expected value multiplies by the reciprocal of 127. Because the comparison is bit-exact,
    // this form matters.
    Render (processor, 2, 32, { { 3, noteOn (100, 16, 0) } }).expectClicks ({ 3 }, 100 * (1.0f / 127.0f));
    Render (processor, 2, 32, { { 3, noteOn (100, 1, 127) } }).expectClicks ({ 3 }, 100 * (1.0f / 127.0f));
}

TEST (Rendering, PositionsAreClampedAndTheLastNoteOnASampleWins)
{
    // 20/127, about 0.157, built the same way as the processor's velocity scaling.
    const float v20 = 20 * (1.0f / 127.0f);

    const struct
    {
        const char* name;
        std::vector<Event> events;
        std::initializer_list<int> positions;
        float value;
    } cases[] = {
        { "same position: later replaces, not summed", { { 10, noteOn (100) }, { 10, noteOn (20) } }, { 10 }, v20 },
        { "before the block", { { -5, noteOn (20) } }, { 0 }, v20 },
        { "at the end", { { 256, noteOn (20) } }, { 255 }, v20 },
        { "far past the end", { { 1000, noteOn (20) } }, { 255 }, v20 },
        { "255 then 300 both land on 255", { { 255, noteOn (100) }, { 300, noteOn (20) } }, { 255 }, v20 },
        { "-5 then 0 both land on 0", { { -5, noteOn (100) }, { 0, noteOn (20) } }, { 0 }, v20 },
        { "two positions, two clicks", { { 3, noteOn (20) }, { 200, noteOn (20) } }, { 3, 200 }, v20 },
    };

    // In a 256-sample block, positions are clamped to 0..255. A later note on the same sample
    // replaces the earlier one instead of adding to it, so the 20-velocity note always wins.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KorvelProcessor processor;
        setParameter (processor, "velocity", 1.0f);
        Render (processor, 2, 256, c.events).expectClicks (c.positions, c.value);
    }

}

TEST (Rendering, EmptyBlocksGetNoWritesButLoseTheirMidi)
{
    KorvelProcessor processor;

    // Two ways a block can be empty: 2 channels of 0 samples, and 0 channels of 64 samples.
    // Nothing is written in either case, but the MIDI is still cleared.
    for (auto [channels, samples] : { std::pair { 2, 0 }, std::pair { 0, 64 } })
    {
        Render render (processor, channels, samples, { { 0, noteOn (100) }, { 10, noteOn (100) } });
        EXPECT_TRUE (render.midi.isEmpty());
        render.expectClicks ({}, 0.0f);
    }
}

TEST (Rendering, NothingCarriesIntoTheNextBlock)
{
    KorvelProcessor processor;
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Position 500 is past the 64-sample block, so it lands on sample 63.
    midi.addEvent (noteOn (100), 500);

    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getSample (0, 63), 1.0f);

    // The same MidiBuffer, now emptied by the first call, is passed again over the buffer that
    // still holds the click. All-zero output shows that the block is cleared and that no note
    // carries over into the next block.
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
}

// Everything a host may do to one plug-in instance at the same time, each on
// its own thread, for a few seconds:
//   - an audio thread renders blocks full of note-ons, re-preparing at 44.1, 48
//     and 96 kHz with blocks of 0 and 64 to 1024 samples, under the
//     processor's callback lock as JUCE's wrapper calls it;
//   - one thread saves the state and another restores it, round and round;
//   - a host thread automates the three parameters, with begin and end of
//     gesture;
//   - the message thread (this one) opens editors, resizes them within their
//     limits, closes them and dispatches the messages that JUCE posts.
// It is built only with ThreadSanitizer (scripts/stress.sh), where any data
// race fails it; besides, it checks that nothing crashes or deadlocks and that
// every block and every saved state stays sane.

#include "common/ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's Linux message loop: dispatches one pending message, or returns false
// when there is none. Declared here because JUCE keeps it internal and the
// plug-in's build does not enable modal loops (runDispatchLoopUntil).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

using namespace korvel::test;

namespace
{
// How long the threads run. It bounds the test's time, whatever the machine's
// speed: each thread loops until then, and the test asserts only that each
// one got round at least once.
constexpr auto runTime = std::chrono::seconds (3);

const char* const parameterIds[] = { "gain", "polarity", "velocity" };

// State blocks the restoring thread cycles through: the fresh one, one that an
// editor wrote "guiScale" into, others with parameter values, and some that
// are rejected.
std::vector<juce::MemoryBlock> makeStateBlocks()
{
    const juce::String declaration = R"(<?xml version="1.0" encoding="UTF-8"?> )";
    std::vector<juce::MemoryBlock> blocks;

    for (const char* body : {
             R"(<PARAMS><PARAM id="gain" value="0.0"/><PARAM id="polarity" value="0.0"/><PARAM id="velocity" value="0.0"/></PARAMS>)",
             R"(<PARAMS guiScale="1.049999952316284"><PARAM id="gain" value="0.0"/><PARAM id="polarity" value="0.0"/><PARAM id="velocity" value="0.0"/></PARAMS>)",
             R"(<PARAMS guiScale="2.5"><PARAM id="gain" value="-12.5"/><PARAM id="polarity" value="1.0"/><PARAM id="velocity" value="1.0"/></PARAMS>)",
             R"(<Other><PARAM id="velocity" value="1"/></Other>)",
             R"(<PARAMS><PARAM id="gain" value="nan"/></PARAMS>)",
             R"(<PARAMS><PARAM id="gain")", // malformed: ignored
         })
        blocks.push_back (wrapText (declaration + body));

    blocks.push_back (bytesOf ({ 0x56, 0x43, 0x32, 0x21, 0, 0, 0, 0, 0 })); // count 0: ignored
    return blocks;
}

struct Progress
{
    std::atomic<int> blocks { 0 }, saves { 0 }, restores { 0 }, automations { 0 }, editors { 0 };
    std::atomic<int> badBlocks { 0 }, badSaves { 0 }, badValues { 0 };
};

void render (KorvelProcessor& processor, const std::atomic<bool>& stop, Progress& progress)
{
    const double sampleRates[] = { 44100.0, 48000.0, 96000.0 };
    const int blockSizes[] = { 64, 128, 256, 480, 512, 1024 };

    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::Random random (1);

    for (int round = 0; ! stop; ++round)
    {
        const auto sampleRate = sampleRates[round % 3];
        const auto maximumBlockSize = blockSizes[round % 6];

        processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
        processor.prepareToPlay (sampleRate, maximumBlockSize);

        for (int block = 0; block < 64 && ! stop; ++block)
        {
            // Mostly full blocks, some shorter, and now and then one of no samples.
            const auto numSamples = block % 16 == 15 ? 0 : (block % 4 == 3 ? random.nextInt (maximumBlockSize + 1) : maximumBlockSize);
            buffer.setSize (2, numSamples, false, false, true);

            midi.clear();
            for (int note = 0; note < 8; ++note)
                midi.addEvent (juce::MidiMessage::noteOn (1 + note % 16, 60, (juce::uint8) (1 + random.nextInt (127))),
                               random.nextInt (numSamples + 8) - 4);

            {
                const juce::ScopedLock callbackLock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }

            auto clicks = 0;
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < numSamples; ++i)
                {
                    const auto sample = buffer.getSample (channel, i);
                    if (! std::isfinite (sample) || std::abs (sample) > 1.0f)
                        ++progress.badBlocks;
                    clicks += sample != 0.0f ? 1 : 0;
                }

            if (! midi.isEmpty() || (numSamples > 0 && clicks == 0))
                ++progress.badBlocks;

            ++progress.blocks;
        }

        processor.releaseResources();
    }
}

void save (KorvelProcessor& processor, const std::atomic<bool>& stop, Progress& progress)
{
    while (! stop)
    {
        const auto block = saveState (processor);
        const auto text = block.getSize() > 9 ? stateText (block) : juce::String();
        const auto xml = juce::parseXML (text);

        // Whatever was restored last, the save is a whole block whose tree has
        // a child for each parameter.
        const auto magicIsRight = block.getSize() > 9 && juce::ByteOrder::littleEndianInt (block.getData()) == 0x21324356;

        if (! magicIsRight || xml == nullptr || xml->getNumChildElements() < 3)
        {
            if (progress.badSaves++ == 0)
                std::printf ("bad save (%d bytes): %s\n", (int) block.getSize(), text.toRawUTF8());
        }

        ++progress.saves;
    }
}

void restore (KorvelProcessor& processor, const std::atomic<bool>& stop, Progress& progress)
{
    const auto blocks = makeStateBlocks();

    for (size_t i = 0; ! stop; ++i)
    {
        const auto& block = blocks[i % blocks.size()];
        processor.setStateInformation (block.getData(), (int) block.getSize());
        ++progress.restores;
    }
}

void automate (KorvelProcessor& processor, const std::atomic<bool>& stop, Progress& progress)
{
    juce::Random random (2);

    while (! stop)
    {
        for (const auto* id : parameterIds)
        {
            auto* parameter = processor.parameters.getParameter (id);
            parameter->beginChangeGesture();
            for (int step = 0; step < 4; ++step)
                parameter->setValueNotifyingHost (random.nextFloat());
            parameter->endChangeGesture();

            const auto raw = rawValue (processor, id);
            if (! std::isfinite (raw))
                ++progress.badValues;
        }

        ++progress.automations;
        std::this_thread::yield();
    }
}

void dispatchPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// The message thread's part: what the host's view does (when editors is
// true), plus JUCE's own messages either way (the value tree state's timer,
// the attachments' async updates).
void driveMessageThread (KorvelProcessor& processor, bool editors, Progress& progress,
                         std::chrono::steady_clock::time_point end)
{
    juce::Random random (3);

    while (std::chrono::steady_clock::now() < end)
    {
        if (editors)
        {
            // As JUCE's wrapper opens the view: the processor keeps track of it.
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

            for (int resize = 0; resize < 8; ++resize)
            {
                const auto width = 200 + random.nextInt (2000 - 200 + 1);
                editor->setSize (width, juce::roundToInt ((float) width * 106.0f / 400.0f));
                dispatchPendingMessages();
            }

            editor.reset();
            ++progress.editors;
        }
        dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

void runEverythingAtOnce (bool editors)
{
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    KorvelProcessor processor;
    processor.setPlayConfigDetails (0, 2, 48000.0, 512);

    Progress progress;
    std::atomic<bool> stop { false };

    std::vector<std::thread> threads;
    threads.emplace_back ([&] { render (processor, stop, progress); });
    threads.emplace_back ([&] { save (processor, stop, progress); });
    threads.emplace_back ([&] { restore (processor, stop, progress); });
    threads.emplace_back ([&] { automate (processor, stop, progress); });

    driveMessageThread (processor, editors, progress, std::chrono::steady_clock::now() + runTime);

    stop = true;
    for (auto& thread : threads)
        thread.join();

    dispatchPendingMessages();

    EXPECT_EQ (progress.badBlocks.load(), 0);
    EXPECT_EQ (progress.badSaves.load(), 0);
    EXPECT_EQ (progress.badValues.load(), 0);
    EXPECT_GT (progress.blocks.load(), 0);
    EXPECT_GT (progress.saves.load(), 0);
    EXPECT_GT (progress.restores.load(), 0);
    EXPECT_GT (progress.automations.load(), 0);
    if (editors)
    {
        EXPECT_GT (progress.editors.load(), 0);
    }

    // The instance is still whole: a fresh state restores and saves as the
    // 163-byte block.
    const auto fresh = makeStateBlocks().front();
    processor.setStateInformation (fresh.getData(), (int) fresh.getSize());
    EXPECT_EQ (saveState (processor), fresh);

    std::printf ("blocks %d, saves %d, restores %d, automation rounds %d, editors %d\n", progress.blocks.load(),
                 progress.saves.load(), progress.restores.load(), progress.automations.load(), progress.editors.load());
}
} // namespace

TEST (Stress, RenderingStateAndAutomationAtOnce)
{
    runEverythingAtOnce (false);
}

// The editor reads and writes "guiScale" on the message thread while the
// state is saved and restored on others: both sides take the state tree lock.
TEST (Stress, EditorsOpenedResizedAndClosedMeanwhile)
{
    runEverythingAtOnce (true);
}

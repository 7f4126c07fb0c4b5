#include "processor/KorvelProcessor.h"

#include <benchmark/benchmark.h>

// processBlock against the floor of clearing the same buffer. Arguments are
// the block size and the number of note-ons spread over the block.

namespace
{
juce::MidiBuffer makeNoteOns (int count, int blockSize)
{
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), (i * blockSize) / std::max (count, 1));
    return midi;
}

void BM_ClearFloor (benchmark::State& state)
{
    juce::AudioBuffer<float> buffer (2, (int) state.range (0));

    for (auto _ : state)
    {
        buffer.setSample (0, 0, 1.0f); // defeat the buffer's is-clear shortcut, as a click does
        buffer.clear();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

void BM_ProcessBlock (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const auto noteOns = (int) state.range (1);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    KorvelProcessor processor;
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto events = makeNoteOns (noteOns, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    for (auto _ : state)
    {
        state.PauseTiming();
        midi = events;
        buffer.setSample (0, 0, 1.0f);
        state.ResumeTiming();

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
} // namespace

BENCHMARK (BM_ClearFloor)->Arg (512);
BENCHMARK (BM_ProcessBlock)->Args ({ 512, 0 })->Args ({ 512, 1 })->Args ({ 512, 64 });

BENCHMARK_MAIN();

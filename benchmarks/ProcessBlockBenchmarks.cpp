#include "BenchmarkResults.h"

#include "processor/KorvelParameters.h"
#include "processor/KorvelProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

// What one instance costs the host:
//   - processBlock on stereo blocks of 64, 512 and 4096 samples with 0, 1 and
//     64 note-ons, each beside the floor: clearing the same buffer, which
//     processBlock must do anyway;
//   - refilling the MIDI buffer, which processBlock empties; its time is
//     measured on its own and subtracted in the summary table;
//   - the three per-block parameter lookups by string ID on their own.
// The summary tables printed after the run are the ones in the README.

namespace
{
constexpr int numChannels = 2;

// JUCE's AudioBuffer skips clearing a buffer it knows to be clear. The host
// hands processBlock a buffer that holds last block's data, so both the floor
// and processBlock start every iteration from a dirty buffer, made dirty the
// same way: one written sample per channel marks it, and clear() then zeroes
// every sample of every channel whatever they hold.
void dirty (juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        buffer.setSample (channel, 0, 0.5f);
}

juce::MidiBuffer makeNoteOns (int count, int blockSize)
{
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
    {
        const auto note = juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8) (1 + i % 127));
        midi.addEvent (note, (i * blockSize) / count);
    }
    return midi;
}

// Puts the block's events back into a MidiBuffer that processBlock emptied:
// one memcpy of the raw event bytes into storage that is already large
// enough, with no allocation. (Array::addArray of another Array copies byte by
// byte through a bounds-checked operator[], some 20 times slower.)
void refill (juce::MidiBuffer& midi, const juce::MidiBuffer& events)
{
    midi.data.clearQuick();
    midi.data.addArray (events.data.getRawDataPointer(), events.data.size());
}

void BM_ClearFloor (benchmark::State& state)
{
    juce::AudioBuffer<float> buffer (numChannels, (int) state.range (0));

    for (auto _ : state)
    {
        dirty (buffer);
        buffer.clear();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
}

void BM_MidiRefill (benchmark::State& state)
{
    const auto events = makeNoteOns ((int) state.range (1), (int) state.range (0));
    juce::MidiBuffer midi;
    midi.ensureSize ((size_t) events.data.size() + 16);

    for (auto _ : state)
    {
        refill (midi, events);
        benchmark::DoNotOptimize (midi.data.begin());
        midi.clear(); // as processBlock does
        benchmark::ClobberMemory();
    }
}

void BM_ProcessBlock (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    KorvelProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    const auto events = makeNoteOns ((int) state.range (1), blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize ((size_t) events.data.size() + 16);

    for (auto _ : state)
    {
        dirty (buffer);
        refill (midi, events);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
}

// The three lookups processBlock makes on every block, with their loads.
void BM_ParameterLookups (benchmark::State& state)
{
    KorvelProcessor processor;

    for (auto _ : state)
    {
        auto gain = processor.parameters.getRawParameterValue (korvel::ParameterIds::gain)->load();
        auto polarity = processor.parameters.getRawParameterValue (korvel::ParameterIds::polarity)->load();
        auto velocity = processor.parameters.getRawParameterValue (korvel::ParameterIds::velocity)->load();
        benchmark::DoNotOptimize (gain);
        benchmark::DoNotOptimize (polarity);
        benchmark::DoNotOptimize (velocity);
    }
}

const int blockSizes[] = { 64, 512, 4096 };
const int noteCounts[] = { 0, 1, 64 };
} // namespace

namespace korvel::bench
{
void registerProcessBlockBenchmarks()
{
    for (auto blockSize : blockSizes)
    {
        benchmark::RegisterBenchmark ("ClearFloor", BM_ClearFloor)->Arg (blockSize)->Unit (benchmark::kNanosecond);

        for (auto notes : noteCounts)
        {
            benchmark::RegisterBenchmark ("ProcessBlock", BM_ProcessBlock)
                ->Args ({ blockSize, notes })
                ->Unit (benchmark::kNanosecond);
            benchmark::RegisterBenchmark ("MidiRefill", BM_MidiRefill)
                ->Args ({ blockSize, notes })
                ->Unit (benchmark::kNanosecond);
        }
    }

    benchmark::RegisterBenchmark ("ParameterLookups", BM_ParameterLookups)->Unit (benchmark::kNanosecond);
}

void printProcessBlockSummary (const BenchmarkResults& results)
{
    const auto get = [&results] (const std::string& name) -> double
    {
        const auto found = results.find (name);
        return found != results.end() ? found->second.nanoseconds : -1.0;
    };

    const auto floorOf = [&] (int n) { return get ("ClearFloor/" + std::to_string (n)); };
    const auto argsOf = [] (int n, int k) { return std::to_string (n) + "/" + std::to_string (k); };
    const auto refillOf = [&] (int n, int k) { return get ("MidiRefill/" + argsOf (n, k)); };
    const auto netOf = [&] (int n, int k) { return get ("ProcessBlock/" + argsOf (n, k)) - refillOf (n, k); };

    if (floorOf (64) < 0 || netOf (64, 0) < 0)
        return; // filtered out: nothing to summarise

    std::printf ("\n## processBlock, stereo, against clearing the same buffer\n\n");
    std::printf ("Times per block in ns (median); processBlock net of the MIDI refill, which is measured apart.\n\n");
    std::printf ("| block | note-ons | clear floor | processBlock | ratio to floor | MIDI refill (subtracted) |\n");
    std::printf ("|---:|---:|---:|---:|---:|---:|\n");

    for (auto n : blockSizes)
        for (auto k : noteCounts)
            if (floorOf (n) > 0 && netOf (n, k) > -1.0)
                std::printf ("| %d | %d | %.1f | %.1f | %.2f× | %.1f |\n", n, k, floorOf (n), netOf (n, k),
                             netOf (n, k) / floorOf (n), refillOf (n, k));

    const auto fixedCost = netOf (64, 0) - floorOf (64);
    const auto ratio4096 = netOf (4096, 0) / floorOf (4096);
    const auto periodNs = 64.0 / 48000.0 * 1.0e9;

    std::printf ("\n| measure | value | goal |\n|---|---:|---|\n");
    std::printf ("| empty 4096-sample block / floor | %.2f× | ≤ 1.5× %s |\n", ratio4096,
                 ratio4096 <= 1.5 ? "(met)" : "(missed)");
    std::printf ("| fixed cost of a block (64 samples, no note-on, minus floor) | %.1f ns | < 200 ns %s |\n", fixedCost,
                 fixedCost < 200.0 ? "(met)" : "(missed)");

    for (auto n : blockSizes)
    {
        const auto perNote = (netOf (n, 64) - netOf (n, 0)) / 64.0;
        std::printf ("| each further note-on, %d-sample block ((64 notes − 0 notes) / 64) | %.1f ns | < 20 ns %s |\n",
                     n, perNote, perNote < 20.0 ? "(met)" : "(missed)");
    }

    std::printf ("| one core's share at 48 kHz, 64-sample blocks (%.0f ns each), no note-on | %.4f %% | |\n", periodNs,
                 100.0 * netOf (64, 0) / periodNs);
    std::printf ("| the same with 64 note-ons in every block | %.4f %% | |\n", 100.0 * netOf (64, 64) / periodNs);
    std::printf ("| three getRawParameterValue lookups with their loads | %.1f ns | |\n", get ("ParameterLookups"));
}
} // namespace korvel::bench

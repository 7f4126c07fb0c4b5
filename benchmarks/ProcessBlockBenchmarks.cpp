#include "processor/KorvelParameters.h"
#include "processor/KorvelProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

// What one instance costs the host:
//   - processBlock on stereo blocks of 64, 512 and 4096 samples with 0, 1 and
//     64 note-ons, each beside the floor: clearing the same buffer, which
//     processBlock must do anyway;
//   - refilling the MIDI buffer, which processBlock empties; its time is
//     measured on its own and subtracted in the summary table;
//   - saving and restoring the fresh state block;
//   - the three per-block parameter lookups by string ID on their own.
// The summary table printed at the end is the one in the README.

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
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8) (1 + i % 127)), (i * blockSize) / count);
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

void BM_GetStateInformation (benchmark::State& state)
{
    KorvelProcessor processor;
    juce::MemoryBlock block;

    for (auto _ : state)
    {
        processor.getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }

    state.counters["bytes"] = (double) block.getSize();
}

void BM_SetStateInformation (benchmark::State& state)
{
    KorvelProcessor processor;
    juce::MemoryBlock fresh;
    processor.getStateInformation (fresh); // the fresh 163-byte block

    for (auto _ : state)
        processor.setStateInformation (fresh.getData(), (int) fresh.getSize());

    state.counters["bytes"] = (double) fresh.getSize();
}

const int blockSizes[] = { 64, 512, 4096 };
const int noteCounts[] = { 0, 1, 64 };

void registerBenchmarks()
{
    for (auto blockSize : blockSizes)
    {
        benchmark::RegisterBenchmark ("ClearFloor", BM_ClearFloor)->Arg (blockSize)->Unit (benchmark::kNanosecond);

        for (auto notes : noteCounts)
        {
            benchmark::RegisterBenchmark ("ProcessBlock", BM_ProcessBlock)->Args ({ blockSize, notes })->Unit (benchmark::kNanosecond);
            benchmark::RegisterBenchmark ("MidiRefill", BM_MidiRefill)->Args ({ blockSize, notes })->Unit (benchmark::kNanosecond);
        }
    }

    benchmark::RegisterBenchmark ("ParameterLookups", BM_ParameterLookups)->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("GetStateInformation", BM_GetStateInformation)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("SetStateInformation", BM_SetStateInformation)->Unit (benchmark::kMicrosecond);
}

// Prints the usual console output and keeps each benchmark's time per
// iteration in nanoseconds: the median when repetitions are asked for, else
// the single run.
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> nanoseconds;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            const auto isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const auto isSingle = run.run_type == Run::RT_Iteration && run.repetitions <= 1;

            if (isMedian || isSingle)
                nanoseconds[run.run_name.str()] = run.GetAdjustedRealTime() * multiplierToNanoseconds (run.time_unit);
        }
    }

private:
    static double multiplierToNanoseconds (benchmark::TimeUnit unit)
    {
        switch (unit)
        {
            case benchmark::kNanosecond: return 1.0;
            case benchmark::kMicrosecond: return 1.0e3;
            case benchmark::kMillisecond: return 1.0e6;
            case benchmark::kSecond: return 1.0e9;
        }
        return 1.0;
    }
};

void printSummary (const std::map<std::string, double>& ns)
{
    const auto get = [&ns] (const std::string& name) -> double
    {
        const auto found = ns.find (name);
        return found != ns.end() ? found->second : -1.0;
    };

    const auto floorOf = [&] (int n) { return get ("ClearFloor/" + std::to_string (n)); };
    const auto refillOf = [&] (int n, int k) { return get ("MidiRefill/" + std::to_string (n) + "/" + std::to_string (k)); };
    const auto netOf = [&] (int n, int k)
    { return get ("ProcessBlock/" + std::to_string (n) + "/" + std::to_string (k)) - refillOf (n, k); };

    if (floorOf (64) < 0 || netOf (64, 0) < 0)
        return; // filtered out: nothing to summarise

    std::printf ("\n## processBlock, stereo, against clearing the same buffer\n\n");
    std::printf ("Times per block in ns (median); processBlock net of the MIDI refill, which is measured apart.\n\n");
    std::printf ("| block | note-ons | clear floor | processBlock | ratio to floor | MIDI refill (subtracted) |\n");
    std::printf ("|---:|---:|---:|---:|---:|---:|\n");

    for (auto n : blockSizes)
        for (auto k : noteCounts)
            if (floorOf (n) > 0 && netOf (n, k) > -1.0)
                std::printf ("| %d | %d | %.1f | %.1f | %.2f× | %.1f |\n", n, k, floorOf (n), netOf (n, k), netOf (n, k) / floorOf (n),
                             refillOf (n, k));

    const auto fixedCost = netOf (64, 0) - floorOf (64);
    const auto ratio4096 = netOf (4096, 0) / floorOf (4096);
    const auto periodNs = 64.0 / 48000.0 * 1.0e9;

    std::printf ("\n| measure | value | goal |\n|---|---:|---|\n");
    std::printf ("| empty 4096-sample block / floor | %.2f× | ≤ 1.5× %s |\n", ratio4096, ratio4096 <= 1.5 ? "(met)" : "(missed)");
    std::printf ("| fixed cost of a block (64 samples, no note-on, minus floor) | %.1f ns | < 200 ns %s |\n", fixedCost,
                 fixedCost < 200.0 ? "(met)" : "(missed)");

    for (auto n : blockSizes)
    {
        const auto perNote = (netOf (n, 64) - netOf (n, 0)) / 64.0;
        std::printf ("| each further note-on, %d-sample block ((64 notes − 0 notes) / 64) | %.1f ns | < 20 ns %s |\n", n, perNote,
                     perNote < 20.0 ? "(met)" : "(missed)");
    }

    std::printf ("| one core's share at 48 kHz, 64-sample blocks (%.0f ns each), no note-on | %.4f %% | |\n", periodNs,
                 100.0 * netOf (64, 0) / periodNs);
    std::printf ("| the same with 64 note-ons in every block | %.4f %% | |\n", 100.0 * netOf (64, 64) / periodNs);
    std::printf ("| three getRawParameterValue lookups with their loads | %.1f ns | |\n", get ("ParameterLookups"));
    std::printf ("| getStateInformation, fresh state (163 bytes) | %.2f µs | |\n", get ("GetStateInformation") / 1000.0);
    std::printf ("| setStateInformation, fresh 163-byte block | %.2f µs | |\n", get ("SetStateInformation") / 1000.0);
}
} // namespace

int main (int argc, char** argv)
{
    // The processor's value tree state starts a timer, which needs JUCE's
    // message manager; no message loop runs, so it never fires.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    registerBenchmarks();
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    printSummary (reporter.nanoseconds);
    return 0;
}

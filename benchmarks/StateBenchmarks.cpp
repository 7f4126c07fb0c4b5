#include "BenchmarkResults.h"
#include "StateRows.h"

#include "processor/KorvelProcessor.h"

#include <benchmark/benchmark.h>

#include <string>

// What saving and restoring the state costs:
//   - getStateInformation and setStateInformation of the fresh state block;
//   - a restore and a save, on one processor, of state texts of about 1 MB and
//     4 MB in shapes that reach each limit on a restored text, or pass one far
//     and are refused. The limits are there to keep this cost in proportion to
//     the text, so the summary (StateSummary.cpp) compares each shape's cost
//     per KB with the plug-in's own state and with itself at the other size.

namespace
{
using korvel::bench::StateShape;

void restore (KorvelProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

juce::MemoryBlock save (KorvelProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Restores the block once and tells whether the processor took it: a refused
// block leaves the state, and so what a save writes, as it was.
bool restoreChangesState (KorvelProcessor& processor, const juce::MemoryBlock& block)
{
    const auto before = save (processor);
    restore (processor, block);
    return save (processor) != before;
}

void setRoundTripCounters (benchmark::State& state, const std::string& text, bool restored)
{
    state.counters["textBytes"] = (double) text.size();
    state.counters["restored"] = restored ? 1.0 : 0.0;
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
    const auto fresh = save (processor); // the fresh 163-byte block

    for (auto _ : state)
        restore (processor, fresh);

    state.counters["bytes"] = (double) fresh.getSize();
}

// One restore and one save of the same block per iteration. The first restore
// happens before timing, so an accepted block then replaces a tree like the
// one it builds, as when a host restores a project twice.
void BM_StateRoundTrip (benchmark::State& state, StateShape shape, size_t targetBytes)
{
    KorvelProcessor processor;
    const auto text = korvel::bench::makeStateText (shape, targetBytes);
    const auto block = korvel::bench::wrapStateText (text);
    setRoundTripCounters (state, text, restoreChangesState (processor, block));

    juce::MemoryBlock saved;

    for (auto _ : state)
    {
        restore (processor, block);
        processor.getStateInformation (saved);
        benchmark::DoNotOptimize (saved.getData());
    }
}

// As BM_StateRoundTrip, but every timed restore brings names that JUCE's
// string pool does not hold yet, each sorting before every name it holds. The
// pool keeps names for the whole process and drops unused ones only when
// collected, so a block restored again would find its names there already.
// Between iterations, untimed, the pool is collected (dropping the names of
// the tree before the current one) and the next block is built with names of
// a new generation; the timed restore then replaces a tree like its own, as in
// the other rows.
void BM_StateRoundTripNewNames (benchmark::State& state, size_t targetBytes)
{
    static int generation = 0;

    KorvelProcessor processor;
    auto text = korvel::bench::makeStateText (StateShape::namesAtLimit, targetBytes, ++generation);
    auto block = korvel::bench::wrapStateText (text);
    setRoundTripCounters (state, text, restoreChangesState (processor, block));

    juce::MemoryBlock saved;

    for (auto _ : state)
    {
        state.PauseTiming();
        juce::StringPool::getGlobalPool().garbageCollect();
        text = korvel::bench::makeStateText (StateShape::namesAtLimit, targetBytes, ++generation);
        block = korvel::bench::wrapStateText (text);
        state.ResumeTiming();

        restore (processor, block);
        processor.getStateInformation (saved);
        benchmark::DoNotOptimize (saved.getData());
    }
}
} // namespace

namespace korvel::bench
{
void registerStateBenchmarks()
{
    benchmark::RegisterBenchmark ("GetStateInformation", BM_GetStateInformation)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("SetStateInformation", BM_SetStateInformation)->Unit (benchmark::kMicrosecond);

    for (const auto& row : stateShapeRows)
    {
        for (const auto& size : stateTextSizes)
        {
            const auto name = roundTripName (row, size);
            auto* registered = row.shape == StateShape::namesAtLimit
                ? benchmark::RegisterBenchmark (name.c_str(), BM_StateRoundTripNewNames, size.bytes)
                : benchmark::RegisterBenchmark (name.c_str(), BM_StateRoundTrip, row.shape, size.bytes);
            registered->Unit (benchmark::kMillisecond);
        }
    }
}
} // namespace korvel::bench

#pragma once

#include <map>
#include <string>

namespace korvel::bench
{
// One benchmark's result as the summaries read it: the time per iteration in
// nanoseconds and the user counters, both the median over repetitions when
// repetitions are asked for, else the single run's.
struct BenchmarkResult
{
    double nanoseconds = 0.0;
    std::map<std::string, double> counters;
};

// Results by benchmark name and arguments, e.g. "ProcessBlock/64/0" or
// "StateRoundTrip/a_own_state/1MB". Names that a benchmark did not run for
// (filtered out) are absent.
using BenchmarkResults = std::map<std::string, BenchmarkResult>;

// Each group registers its rows before the run and prints its summary after
// it, when its rows ran.
void registerProcessBlockBenchmarks();
void printProcessBlockSummary (const BenchmarkResults& results);

void registerStateBenchmarks();
void printStateSummary (const BenchmarkResults& results);
} // namespace korvel::bench

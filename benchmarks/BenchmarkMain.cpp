#include "BenchmarkResults.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <vector>

// Runs the benchmarks with the usual console output, then prints each group's
// markdown summary from the results it collected.

namespace
{
// Prints the usual console output and keeps each benchmark's time per
// iteration in nanoseconds and its user counters: the median when repetitions
// are asked for, else the single run.
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    korvel::bench::BenchmarkResults results;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            const auto isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const auto isSingle = run.run_type == Run::RT_Iteration && run.repetitions <= 1;

            if (! (isMedian || isSingle))
                continue;

            auto& result = results[keyOf (run)];
            result.nanoseconds = run.GetAdjustedRealTime() * multiplierToNanoseconds (run.time_unit);

            for (const auto& [name, counter] : run.counters)
                result.counters[name] = counter.value;
        }
    }

private:
    // The name and arguments alone: the full name also carries settings such
    // as a benchmark's own minimum time, which the summaries need not know.
    static std::string keyOf (const Run& run)
    {
        const auto& name = run.run_name;
        return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
    }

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
} // namespace

int main (int argc, char** argv)
{
    // The processor's value tree state starts a timer, which needs JUCE's
    // message manager; no message loop runs, so it never fires.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    korvel::bench::registerProcessBlockBenchmarks();
    korvel::bench::registerStateBenchmarks();
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    korvel::bench::printProcessBlockSummary (reporter.results);
    korvel::bench::printStateSummary (reporter.results);
    return 0;
}

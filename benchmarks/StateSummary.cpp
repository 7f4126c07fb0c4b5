#include "BenchmarkResults.h"
#include "StateRows.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The state summary: per round-trip shape, its cost per KB of text at each
// size, against the plug-in's own state (a) and against itself at the other
// size, with the goals on those ratios; then the fresh state's save and
// restore.

namespace
{
using korvel::bench::BenchmarkResult;
using korvel::bench::BenchmarkResults;
using korvel::bench::StateShapeRow;

constexpr double maxCostAgainstOwnState = 3.0;
constexpr double maxGrowthPerKB = 1.5;

struct ShapeResults
{
    const StateShapeRow* row;
    const BenchmarkResult* small; // about 1 MB, or nullptr when it did not run
    const BenchmarkResult* large; // about 4 MB
};

const BenchmarkResult* find (const BenchmarkResults& results, const std::string& name)
{
    const auto found = results.find (name);
    return found != results.end() ? &found->second : nullptr;
}

ShapeResults resultsOf (const BenchmarkResults& results, const StateShapeRow& row)
{
    using korvel::bench::stateTextSizes;
    return { &row, find (results, roundTripName (row, stateTextSizes[0])),
             find (results, roundTripName (row, stateTextSizes[1])) };
}

bool isOwnState (const ShapeResults& shape)
{
    return shape.row->shape == korvel::bench::StateShape::ownState;
}

std::string formatted (const char* format, double value)
{
    char text[64];
    std::snprintf (text, sizeof (text), format, value);
    return text;
}

// µs per KB (1,024 bytes) of state text.
double microsecondsPerKB (const BenchmarkResult& result)
{
    return result.nanoseconds / 1000.0 / (result.counters.at ("textBytes") / 1024.0);
}

// The ratio of two rows' costs per KB, or nothing when either did not run.
std::optional<double> ratio (const BenchmarkResult* result, const BenchmarkResult* reference)
{
    if (result == nullptr || reference == nullptr)
        return {};

    return microsecondsPerKB (*result) / microsecondsPerKB (*reference);
}

// Refused texts cost a small fraction of (a), so small ratios get a third digit.
std::string ratioText (double value)
{
    return formatted (value < 0.1 ? "%.3f×" : "%.2f×", value);
}

std::string ratioCell (std::optional<double> value)
{
    return value.has_value() ? ratioText (*value) : "–";
}

std::string bytesCell (const BenchmarkResult* result)
{
    return result != nullptr ? formatted ("%.0f", result->counters.at ("textBytes")) : "–";
}

std::string perKBCell (const BenchmarkResult* result)
{
    return result != nullptr ? formatted ("%.3f", microsecondsPerKB (*result)) : "–";
}

std::string goalCell (std::optional<double> value, double limit)
{
    if (! value.has_value())
        return "– | –";

    const auto mark = *value <= limit ? " (met)" : " (missed)";
    return ratioText (*value) + " | ≤ " + formatted ("%g×", limit) + mark;
}

// Whether the processor took the text, found after one restore at each size
// that ran, flagged where the shape means to show the other.
std::string restoredCell (const ShapeResults& shape)
{
    std::string cell;

    for (const auto* result : { shape.small, shape.large })
    {
        if (result == nullptr)
            continue;

        const auto took = result->counters.at ("restored") > 0.5;
        const auto word = std::string (took ? "accepted" : "refused")
                        + (took != shape.row->restores ? " (unexpected)" : "");

        if (cell.empty())
            cell = word;
        else if (cell != word)
            cell += " / " + word;
    }

    return cell;
}

char letterOf (const ShapeResults& shape)
{
    return shape.row->name[0];
}

void printShapeTable (const std::vector<ShapeResults>& shapes, const ShapeResults& own)
{
    std::printf ("\n| row | shape | restored | text bytes, 1 MB | text bytes, 4 MB | µs/KB, 1 MB | µs/KB, 4 MB "
                 "| × (a) per KB, 1 MB | × (a) per KB, 4 MB | 4 MB / 1 MB per KB |\n");
    std::printf ("|---|---|---|---:|---:|---:|---:|---:|---:|---:|\n");

    for (const auto& shape : shapes)
        std::printf ("| (%c) | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", letterOf (shape),
                     shape.row->description, restoredCell (shape).c_str(), bytesCell (shape.small).c_str(),
                     bytesCell (shape.large).c_str(), perKBCell (shape.small).c_str(), perKBCell (shape.large).c_str(),
                     ratioCell (ratio (shape.small, own.small)).c_str(),
                     ratioCell (ratio (shape.large, own.large)).c_str(),
                     ratioCell (ratio (shape.large, shape.small)).c_str());
}

// Every shape costs at most 3× what (a) costs per KB, at each size, and no
// shape's cost per KB grows by more than 1.5× from 1 MB to 4 MB.
void printGoals (const std::vector<ShapeResults>& shapes, const ShapeResults& own)
{
    std::printf ("\n| row | × (a) per KB, the larger of 1 MB and 4 MB | goal | 4 MB / 1 MB per KB | goal |\n");
    std::printf ("|---|---:|---|---:|---|\n");

    for (const auto& shape : shapes)
    {
        std::string againstOwn = " | ";

        if (! isOwnState (shape))
        {
            const auto small = ratio (shape.small, own.small), large = ratio (shape.large, own.large);
            againstOwn = goalCell (small.has_value() && large.has_value() ? std::optional (std::max (*small, *large))
                                                                           : std::nullopt,
                                   maxCostAgainstOwnState);
        }

        std::printf ("| (%c) | %s | %s |\n", letterOf (shape), againstOwn.c_str(),
                     goalCell (ratio (shape.large, shape.small), maxGrowthPerKB).c_str());
    }
}

void printFreshState (const BenchmarkResults& results)
{
    const auto* get = find (results, "GetStateInformation");
    const auto* set = find (results, "SetStateInformation");

    if (get == nullptr && set == nullptr)
        return;

    std::printf ("\n| measure | value |\n|---|---:|\n");

    if (get != nullptr)
        std::printf ("| getStateInformation, fresh state (%.0f bytes) | %.2f µs |\n", get->counters.at ("bytes"),
                     get->nanoseconds / 1000.0);

    if (set != nullptr)
        std::printf ("| setStateInformation, fresh %.0f-byte block | %.2f µs |\n", set->counters.at ("bytes"),
                     set->nanoseconds / 1000.0);
}
} // namespace

namespace korvel::bench
{
void printStateSummary (const BenchmarkResults& results)
{
    std::vector<ShapeResults> shapes;

    for (const auto& row : stateShapeRows)
    {
        const auto shape = resultsOf (results, row);

        if (shape.small != nullptr || shape.large != nullptr)
            shapes.push_back (shape);
    }

    const auto freshRan = find (results, "GetStateInformation") != nullptr
                       || find (results, "SetStateInformation") != nullptr;

    if (shapes.empty() && ! freshRan)
        return; // filtered out: nothing to summarise

    std::printf ("\n## State save and restore\n");

    if (! shapes.empty())
    {
        std::printf ("\nMedian times. Each row restores a state text of about 1 MB or 4 MB and saves the state again, "
                     "on one processor; cost in µs per KB (1,024 bytes) of text.\n");

        // Where (a) did not run, the comparisons with it are left blank.
        const auto own = resultsOf (results, stateShapeRows[0]);
        printShapeTable (shapes, own);
        printGoals (shapes, own);
    }

    printFreshState (results);
}
} // namespace korvel::bench

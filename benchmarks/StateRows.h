/*
 * Lists the state round-trip rows and text sizes. registerStateBenchmarks registers every row at
 * every size under the name roundTripName gives, and the summary looks results up by that same
 * name, so both sides stay matched through it.
 */
#pragma once

#include "StateTexts.h"

#include <cstddef>
#include <string>

namespace korvel::bench
{
// The round-trip rows: every shape at every size, named
// "StateRoundTrip/<name>/<size>", e.g. "StateRoundTrip/a_own_state/1MB".
struct StateShapeRow
{
    StateShape shape;
    const char* name;        // its letter first
    const char* description; // for the summary
    bool restores;           // whether the processor is meant to take the text
};

// Order matters: the summary takes the first entry as (a), the reference for every per-KB ratio,
// and labels each row by the first character of its name.
inline constexpr StateShapeRow stateShapeRows[] = {
    { StateShape::ownState, "a_own_state", "own state, ordinary children", true },
    { StateShape::distinctAttributes, "b_distinct_attributes", "children with 256 distinct attributes", true },
    { StateShape::repeatedAttribute, "c_repeated_attribute", "children with one attribute 255 times", true },
    { StateShape::oneLargeElement, "d_one_large_element", "one element, attributes filling the text", false },
    { StateShape::descendingNames, "e_descending_names", "distinct child names, descending", false },
    { StateShape::longValues, "f_long_values", "16 KB values of one-byte pieces", true },
    { StateShape::dtdEntities, "g_dtd_entities", "DTD tokens, then unknown entities", false },
    { StateShape::base64Size, "h_base64_size", "own state, base64 attribute declaring 2 GB", false },
    { StateShape::namesAtLimit, "i_names_at_limit", "1,024 distinct names, then own state", true },
};

struct StateTextSize
{
    const char* name;
    size_t bytes;
};

// 1 << 20 is 1,048,576 bytes and 4 << 20 is 4,194,304. The summary reads the first entry as the
// small size and the second as the large one.
inline constexpr StateTextSize stateTextSizes[] = { { "1MB", size_t { 1 } << 20 }, { "4MB", size_t { 4 } << 20 } };

inline std::string roundTripName (const StateShapeRow& row, const StateTextSize& size)
{
    // For row (a) at the first size this gives "StateRoundTrip/a_own_state/1MB", the key its
    // result is stored under.
    return std::string ("StateRoundTrip/") + row.name + "/" + size.name;
}
} // namespace korvel::bench

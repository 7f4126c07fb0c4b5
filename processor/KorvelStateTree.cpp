#include "processor/KorvelStateTree.h"

#include "processor/KorvelParameters.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
// JUCE reads a number's exponent into an int with no bound, so reading a text
// such as "1e9999999999" as a number overflows it (undefined behaviour). When
// the leading number of a text, as JUCE scans it, has an exponent of 10 or
// more significant digits, this gives the value the text stands for: an
// infinity, or 0 when the exponent is negative or the digits are all zeros.
std::optional<double> valueOfOverlongExponent (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    auto digits = false, nonZero = false, point = false;

    for (;; ++p)
    {
        if (p.isDigit())
        {
            digits = true;
            nonZero = nonZero || *p != '0';
        }
        else if (*p == '.' && ! point)
        {
            point = true;
        }
        else
        {
            break;
        }
    }

    if (! digits || (*p != 'e' && *p != 'E'))
        return {};

    ++p;
    const auto negativeExponent = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    while (*p == '0')
        ++p;

    auto significantDigits = 0;

    for (; p.isDigit(); ++p)
        ++significantDigits;

    if (significantDigits < 10)
        return {};

    const auto magnitude = nonZero && ! negativeExponent ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

// The numbers that the parameters and the editor read from a restored tree
// are made ones JUCE reads sanely:
//  - a text with an overlong exponent becomes the value it stands for;
//  - JUCE reads "nan" as a NaN, which no range limit catches, so the parameter
//    would hold NaN and the host would see it: a "value" reading as NaN reads
//    as 0, like any other text that is not a number.
// Only the "value" of a child that binds a parameter and the root's
// "guiScale" are touched; everything else is left as it came.
void normaliseNumbers (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    const juce::Identifier id (korvel::TreeIds::id), value (korvel::TreeIds::value), guiScale (korvel::TreeIds::guiScale);

    const auto replaceOverlongExponent = [] (juce::ValueTree node, const juce::Identifier& name)
    {
        if (const auto number = valueOfOverlongExponent (node.getProperty (name).toString()))
            node.setProperty (name, *number, nullptr);
    };

    if (tree.hasProperty (guiScale))
        replaceOverlongExponent (tree, guiScale);

    for (auto child : tree)
    {
        if (parameters.getParameter (child.getProperty (id).toString()) == nullptr || ! child.hasProperty (value))
            continue;

        replaceOverlongExponent (child, value);

        if (std::isnan (static_cast<double> (child.getProperty (value))))
            child.setProperty (value, 0.0, nullptr);
    }
}
} // namespace

namespace korvel
{
void normaliseRestoredTree (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    normaliseNumbers (tree, parameters);
}
} // namespace korvel

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace korvel
{
// Prepares a tree built from a restored document before it replaces the
// parameter tree, so that what the parameters read is a number in range and
// what a later save writes is what was read: a number with an exponent too
// long for JUCE to read becomes the value it stands for, and a "value" of
// "nan" reads as 0. Children that bind no parameter are otherwise left as they
// came. (Repeated attributes never reach the tree: see stateTextToRestore.)
void normaliseRestoredTree (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters);
} // namespace korvel

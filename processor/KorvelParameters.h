#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace korvel
{
// String IDs of the three parameters. They are the parameters' identity
// everywhere: the host's VST3 IDs are hashed from them, the saved state stores
// values under them, and rendering and the editor look parameters up by them.
namespace ParameterIds
{
    inline constexpr const char* gain = "gain";
    inline constexpr const char* polarity = "polarity";
    inline constexpr const char* velocity = "velocity";
} // namespace ParameterIds

// Names in the parameter tree: the value tree state keeps each parameter in a
// child "PARAM" with "id" and "value"; the editor keeps its scale factor in the
// root.
namespace TreeIds
{
    inline constexpr const char* parameter = "PARAM";
    inline constexpr const char* id = "id";
    inline constexpr const char* value = "value";
    inline constexpr const char* guiScale = "guiScale";
} // namespace TreeIds

// The processor's three parameters, in the order the host lists them.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace korvel

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace korvel
{
// The dark scheme's three opaque colours, shared by the editor's background and
// the look-and-feel's colour table and drawing.
inline const juce::Colour accentColour { 0xffe2e8f0 };
inline const juce::Colour windowBackgroundColour { 0xff0a0b0e };
inline const juce::Colour controlFillColour { 0xff0e1014 };
} // namespace korvel

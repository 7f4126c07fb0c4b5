#pragma once

#include <juce_graphics/juce_graphics.h>

namespace korvel
{
// The one font of the editor: the platform's default monospaced face, plain,
// at the given height. Every text the editor shows or measures uses it, so the
// toggle measured in the layout is drawn with exactly the font it was measured
// with.
//
// JUCE 8 builds fonts from FontOptions and deprecates the (name, height, style)
// constructor; JUCE 7 has no FontOptions. Both give the same font, and this is
// the only place where the editor cares which JUCE it is built against.
inline juce::Font makeKorvelFont (float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain));
#else
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain);
#endif
}
} // namespace korvel

#pragma once

#include "processor/KorvelProcessor.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace korvel::test
{
inline std::uint32_t bitsOf (float value)
{
    return std::bit_cast<std::uint32_t> (value);
}

// Sets a parameter the way the host does (normalised, notifying) and returns
// the raw value the processor now reads.
inline float setParameter (KorvelProcessor& processor, const char* id, float rawValue)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
    return processor.parameters.getRawParameterValue (id)->load();
}

inline float rawValue (KorvelProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

inline juce::MemoryBlock saveState (KorvelProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline juce::MemoryBlock bytesOf (const std::vector<std::uint8_t>& bytes)
{
    return { bytes.data(), bytes.size() };
}

// Wraps a text as a state block: magic "VC2!", a byte count, the text, a zero.
inline juce::MemoryBlock wrapText (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return block;
}

inline juce::String stateText (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}
} // namespace korvel::test

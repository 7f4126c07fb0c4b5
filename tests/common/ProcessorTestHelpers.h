#pragma once

#include "processor/KorvelProcessor.h"

#include <bit>
#include <cstdint>
#include <string_view>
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

// Wraps bytes (which need not be valid UTF-8) as a state block: magic "VC2!",
// a byte count, the bytes, a zero.
inline juce::MemoryBlock wrapBytes (std::string_view text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    return block;
}

inline juce::MemoryBlock wrapText (const juce::String& text)
{
    return wrapBytes (text.toStdString());
}

inline void restore (KorvelProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

inline juce::String stateText (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}
} // namespace korvel::test

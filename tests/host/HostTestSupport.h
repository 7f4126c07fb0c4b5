#pragma once

#include "host/Vst3Interfaces.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Helpers for tests that load the built Korvel.vst3 as a host would: through
// the module's exported entry points and VST3 interfaces, and through JUCE's
// VST3PluginFormat.
namespace korvel::host
{
using Bytes = std::vector<std::uint8_t>;

//==============================================================================
// Owns one reference to a VST3 interface.
template <typename Interface>
class ComPtr
{
public:
    ComPtr() = default;
    explicit ComPtr (Interface* adopted) noexcept : object (adopted) {}
    ComPtr (const ComPtr&) = delete;
    ComPtr& operator= (const ComPtr&) = delete;
    ComPtr (ComPtr&& other) noexcept : object (std::exchange (other.object, nullptr)) {}
    ComPtr& operator= (ComPtr&& other) noexcept
    {
        reset();
        object = std::exchange (other.object, nullptr);
        return *this;
    }
    ~ComPtr() { reset(); }

    void reset() noexcept
    {
        if (auto* o = std::exchange (object, nullptr))
            o->release();
    }

    Interface* get() const noexcept { return object; }
    Interface* operator->() const noexcept { return object; }
    Interface& operator*() const noexcept { return *object; }
    explicit operator bool() const noexcept { return object != nullptr; }

    // For out-parameters of queryInterface and createInstance.
    void** put() noexcept
    {
        reset();
        return reinterpret_cast<void**> (&object);
    }

private:
    Interface* object = nullptr;
};

template <typename Interface>
ComPtr<Interface> queryInterface (Steinberg::FUnknown* unknown)
{
    ComPtr<Interface> result;

    if (unknown != nullptr && unknown->queryInterface (Interface::iid, result.put()) != Steinberg::kResultOk)
        result.reset();

    return result;
}

//==============================================================================
// Korvel.vst3 loaded with dlopen, once per process, with the Linux module
// entry called; the factory is the one that GetPluginFactory returns.
class KorvelModule
{
public:
    static KorvelModule& get();

    void* symbol (const char* name) const;
    Steinberg::IPluginFactory& factory() const { return *pluginFactory.get(); }

    ~KorvelModule();

private:
    KorvelModule();

    void* handle = nullptr;
    ComPtr<Steinberg::IPluginFactory> pluginFactory;
};

//==============================================================================
// The audio module and its edit controller created through the factory and
// connected to each other, with no host context and no JUCE in between.
struct DirectKorvel
{
    DirectKorvel();
    ~DirectKorvel();

    ComPtr<Steinberg::Vst::IComponent> component;
    ComPtr<Steinberg::Vst::IEditController> controller;

private:
    ComPtr<Steinberg::Vst::IConnectionPoint> componentConnection, controllerConnection;
};

//==============================================================================
// Korvel as JUCE's VST3PluginFormat finds and instantiates it.
struct HostedKorvel
{
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 256;

    HostedKorvel();

    // The IComponent behind the hosted instance (AudioPluginInstance::getExtensions).
    Steinberg::Vst::IComponent& component() const;

    // The hosted parameter whose VST3 parameter ID is `id`, or null.
    juce::AudioProcessorParameter* parameter (Steinberg::Vst::ParamID id) const;

    // Prepares the instance (if it is not yet) and renders one stereo block of
    // `blockSize` samples with the given MIDI events.
    juce::AudioBuffer<float> render (const juce::MidiBuffer& events);

    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;

private:
    bool prepared = false;
};

//==============================================================================
// A growable in-memory IBStream, as a host passes to getState and setState.
// It also answers ISizeableStream, as most hosts' streams do. The test owns it
// on the stack; reference counting is tracked but never deletes it.
class MemoryStream final : public Steinberg::IBStream,
                           public Steinberg::ISizeableStream
{
public:
    MemoryStream() = default;
    explicit MemoryStream (Bytes initialContent) : data (std::move (initialContent)) {}

    const Bytes& bytes() const noexcept { return data; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refCount; }
    Steinberg::uint32 PLUGIN_API release() override { return --refCount; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override;
    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override;

private:
    Bytes data;
    std::size_t position = 0;
    Steinberg::uint32 refCount = 1;
};

//==============================================================================
// The component state that the plug-in hands to the host: the processor's
// block (magic "VC2!", the text's byte count, the XML text, a zero byte), then
// the wrapper's private data holding its bypass switch.
Bytes componentState (const std::string& xmlText, bool bypassed);

// The XML text of a processor whose parameters are at the given values, with
// numbers written as the processor writes them ("0.0", "-6.0", "1.0").
std::string stateText (const std::string& gain, const std::string& polarity, const std::string& velocity);

Bytes getState (Steinberg::Vst::IComponent& component);

std::string toStdString (const Steinberg::Vst::TChar* text);

Steinberg::Vst::ParameterInfo parameterInfo (Steinberg::Vst::IEditController& controller, int index);

// The click a hosted render produced: every sample of both channels is zero
// except `position`, which holds `value` in both (compared bit for bit).
testing::AssertionResult isSingleClick (const juce::AudioBuffer<float>& buffer, int position, float value);
testing::AssertionResult isSilent (const juce::AudioBuffer<float>& buffer);

// For what JUCE's VST3 wrapper or hosting decides differently in JUCE 7 and
// JUCE 8: the answer of the JUCE these tests are built against, which is the
// JUCE the plug-in is built against too.
template <typename T>
constexpr T juce7Or8 (T juce7, T juce8)
{
    return JUCE_MAJOR_VERSION >= 8 ? juce8 : juce7;
}

// VST3 parameter IDs as the host sees them.
namespace ids
{
    constexpr Steinberg::Vst::ParamID gain = 3165055;
    constexpr Steinberg::Vst::ParamID polarity = 539953328;
    constexpr Steinberg::Vst::ParamID velocity = 2134260957;
    constexpr Steinberg::Vst::ParamID bypass = 0x62797073;               // 'byps'
    constexpr Steinberg::Vst::ParamID firstMidiController = 0x6d636d00;  // 'mcm' followed by the index
    constexpr int numMidiControllers = 16 * Steinberg::Vst::kCountCtrlNumber;
} // namespace ids
} // namespace korvel::host

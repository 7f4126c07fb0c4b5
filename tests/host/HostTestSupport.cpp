/*
 * Loads the built VST3 binary once per process and creates the plug-in in two ways: directly
 * through its factory and interfaces, or through JUCE's VST3 hosting. It also supplies an
 * in-memory stream and helpers for bytes, text and audio checks. DirectKorvel takes its factory
 * from the KorvelModule singleton, which stays loaded until static destruction. HostedKorvel goes
 * through JUCE's VST3PluginFormat instead and prepares its instance lazily on the first render.
 * getState drains IComponent::getState into a MemoryStream, and componentState builds the bytes
 * such a call is expected to yield, so tests can compare the two byte for byte.
 */
#include "host/HostTestSupport.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include <dlfcn.h>

using namespace Steinberg;

namespace korvel::host
{
//==============================================================================
KorvelModule& KorvelModule::get()
{
    // A function-local static is created on the first call. If its constructor throws, the next
    // call tries again.
    static KorvelModule module;
    return module;
}

KorvelModule::KorvelModule()
{
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here with
    // dlerror's text rather than later, midway through a test.
    handle = dlopen (KORVEL_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        throw std::runtime_error (std::string ("cannot load " KORVEL_VST3_BINARY ": ") + dlerror());

    // Linux hosts call ModuleEntry with the library handle before anything else.
    if (auto* moduleEntry = reinterpret_cast<bool (*) (void*)> (symbol ("ModuleEntry")))
        moduleEntry (handle);

    // A missing GetPluginFactory symbol leaves pluginFactory empty, and the check below turns that
    // into an exception.
    if (auto* getFactory = reinterpret_cast<IPluginFactory* (PLUGIN_API*) ()> (symbol ("GetPluginFactory")))
        pluginFactory = ComPtr<IPluginFactory> (getFactory());

    if (! pluginFactory)
        throw std::runtime_error ("GetPluginFactory gave no factory");
}

KorvelModule::~KorvelModule()
{
    // The factory reference is released first, while the library's code is still loaded.
    // ModuleExit then pairs with ModuleEntry, and dlclose comes last because nothing may call into
    // the library after it.
    pluginFactory.reset();

    if (auto* moduleExit = reinterpret_cast<bool (*)()> (symbol ("ModuleExit")))
        moduleExit();

    dlclose (handle);
}

void* KorvelModule::symbol (const char* name) const
{
    // Returns null when the library does not export the name; the callers above treat that as "not
    // provided".
    return dlsym (handle, name);
}

//==============================================================================
DirectKorvel::DirectKorvel()
{
    auto& factory = KorvelModule::get().factory();

    // The audio module is the factory's first class.
    PClassInfo componentClass {};
    // The class index is 0 and the result is not checked. A failure surfaces through
    // createInstance below.
    factory.getClassInfo (0, &componentClass);

    // initialize(nullptr) gives the component no host context. The || only calls initialize when
    // creation succeeded, so component is never null there.
    if (factory.createInstance (componentClass.cid, Vst::IComponent::iid, component.put()) != kResultOk
        || component->initialize (nullptr) != kResultOk)
        throw std::runtime_error ("cannot create the audio module");

    TUID controllerClass {};
    // The controller is created from the class ID the component reports, not from a fixed factory
    // index.
    component->getControllerClassId (controllerClass);

    if (factory.createInstance (controllerClass, Vst::IEditController::iid, controller.put()) != kResultOk
        || controller->initialize (nullptr) != kResultOk)
        throw std::runtime_error ("cannot create the edit controller");

    componentConnection = queryInterface<Vst::IConnectionPoint> (component.get());
    controllerConnection = queryInterface<Vst::IConnectionPoint> (controller.get());

    if (! componentConnection || ! controllerConnection)
        throw std::runtime_error ("component or controller is no connection point");

    // Each side is connected to the other, because each point can send messages only to the peer
    // it was connected to.
    componentConnection->connect (controllerConnection.get());
    controllerConnection->connect (componentConnection.get());
}

DirectKorvel::~DirectKorvel()
{
    // Disconnect and terminate run before the members are destroyed. The members then release in
    // reverse declaration order: the connection points first, then the controller, then the
    // component.
    componentConnection->disconnect (controllerConnection.get());
    controllerConnection->disconnect (componentConnection.get());
    controller->terminate();
    component->terminate();
}

//==============================================================================
HostedKorvel::HostedKorvel()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    // The bundle path is given; JUCE scans it for the plug-in classes it contains.
    format.findAllTypesForFile (found, KORVEL_VST3_BUNDLE);

    // Exactly one class is expected, so a bundle that exposes none or several stops every test
    // here with the count found.
    if (found.size() != 1)
        throw std::runtime_error ("expected one plug-in in " KORVEL_VST3_BUNDLE ", found " + std::to_string (found.size()));

    description = *found.getFirst();

    juce::String error;
    // The instance is created for the fixed sampleRate and blockSize, the same values render later
    // prepares with.
    instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);

    if (instance == nullptr)
        throw std::runtime_error ("cannot instantiate Korvel: " + error.toStdString());
}

Vst::IComponent& HostedKorvel::component() const
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        // JUCE calls this only for instances it hosts as VST3. Any other kind leaves found null,
        // which the check below reports.
        void visitVST3Client (const VST3Client& client) override { found = client.getIComponentPtr(); }
        Vst::IComponent* found = nullptr;
    } visitor;

    instance->getExtensions (visitor);

    if (visitor.found == nullptr)
        throw std::runtime_error ("the hosted instance has no IComponent");

    return *visitor.found;
}

juce::AudioProcessorParameter* HostedKorvel::parameter (Vst::ParamID id) const
{
    // This is a linear search over all parameters, the 2080 MIDI controller ones included. A
    // hosted parameter's ID is the VST3 ID written as a decimal string, which is why id is
    // compared through juce::String.
    for (auto* p : instance->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            if (hosted->getParameterID() == juce::String (id))
                return p;

    return nullptr;
}

juce::AudioBuffer<float> HostedKorvel::render (const juce::MidiBuffer& events)
{
    if (! prepared)
    {
        // Preparation happens once per instance, on the first render, so tests can change
        // parameters before any audio runs.
        instance->prepareToPlay (sampleRate, blockSize);
        prepared = true;
    }

    juce::AudioBuffer<float> buffer (2, blockSize);

    // The input is filled with 0.25 rather than zero. Any sample the plug-in leaves unwritten then
    // shows up as 0.25, and isSilent and isSingleClick reject it.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, blockSize);

    // processBlock takes the MIDI buffer by non-const reference, so a copy is passed and the
    // caller's events stay unchanged.
    auto midi = events;
    instance->processBlock (buffer, midi);
    return buffer;
}

//==============================================================================
tresult PLUGIN_API MemoryStream::queryInterface (const TUID iid, void** obj)
{
    // FUnknown is answered with the IBStream base because both bases derive from FUnknown, so a
    // direct cast to FUnknown would be ambiguous.
    if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IBStream::iid))
        *obj = static_cast<IBStream*> (this);
    else if (FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
        *obj = static_cast<ISizeableStream*> (this);
    else
    {
        *obj = nullptr;
        return kNoInterface;
    }

    // A successful query adds one reference, as the interface contract requires. The count never
    // deletes the stream.
    addRef();
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytes < 0)
        return kInvalidArgument;

    // count is the lesser of numBytes and the bytes left. The inner min makes "bytes left" zero
    // when position is at or past the end, instead of wrapping around. For example, with 10 bytes,
    // position 8 and numBytes 5: count 2, position becomes 10, and 2 is reported.
    const auto count = std::min (static_cast<std::size_t> (numBytes), data.size() - std::min (position, data.size()));

    // memcpy is skipped for zero bytes, so buffer may be null when nothing is read. Reading at the
    // end still returns kResultOk with 0 bytes read.
    if (count > 0)
        std::memcpy (buffer, data.data() + position, count);

    position += count;

    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<int32> (count);

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0)
        return kInvalidArgument;

    const auto count = static_cast<std::size_t> (numBytes);

    // The stream grows to cover the write. A gap left by seeking past the end is zero-filled by
    // resize. For example, with 4 bytes stored, seeking to 6 and writing 2 gives 8 bytes, with
    // bytes 4 and 5 zero.
    if (position + count > data.size())
        data.resize (position + count);

    if (count > 0)
        std::memcpy (data.data() + position, buffer, count);

    position += count;

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek (int64 pos, int32 mode, int64* result)
{
    // An unknown mode gives base -1, which the check below rejects.
    const auto base = mode == kIBSeekSet ? 0
                    : mode == kIBSeekCur ? static_cast<int64> (position)
                    : mode == kIBSeekEnd ? static_cast<int64> (data.size())
                                         : int64 { -1 };

    // A target before the start is rejected. A target past the end is accepted, and a later read
    // gives 0 bytes while a later write extends the data.
    if (base < 0 || base + pos < 0)
        return kInvalidArgument;

    position = static_cast<std::size_t> (base + pos);

    if (result != nullptr)
        *result = static_cast<int64> (position);

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;

    *pos = static_cast<int64> (position);
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::getStreamSize (int64& size)
{
    size = static_cast<int64> (data.size());
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::setStreamSize (int64 size)
{
    if (size < 0)
        return kInvalidArgument;

    // Truncates the data or zero-extends it. position is not moved, so it may end up past the new
    // end.
    data.resize (static_cast<std::size_t> (size));
    return kResultOk;
}

//==============================================================================
namespace
{
void append (Bytes& out, std::string_view text, bool withTerminator = false)
{
    // Only the view's bytes are copied. The terminator is added only when asked for, as in a C
    // string.
    out.insert (out.end(), text.begin(), text.end());

    if (withTerminator)
        out.push_back (0);
}

void appendLittleEndian (Bytes& out, std::uint64_t value, int numBytes)
{
    // Writes the lowest byte first and drops any bytes above numBytes. For example, 0x0102 with 4
    // bytes gives 02 01 00 00.
    for (int i = 0; i < numBytes; ++i)
        out.push_back (static_cast<std::uint8_t> (value >> (8 * i)));
}
} // namespace

Bytes componentState (const std::string& xmlText, bool bypassed)
{
    Bytes out;

    // The processor's block.
    append (out, "VC2!");
    // The count excludes the terminating zero appended next. For example, a 100-byte text yields 4
    // + 4 + 101 bytes for this block.
    appendLittleEndian (out, xmlText.size(), 4);
    append (out, xmlText, true);

    // The wrapper's private data: 8 zero bytes, a ValueTree "JUCEPrivateData"
    // with the bool property "Bypass", its length, and the marker.
    appendLittleEndian (out, 0, 8);
    Bytes tree;
    append (tree, "JUCEPrivateData", true);
    tree.insert (tree.end(), { 0x01, 0x01 });                                 // one property
    append (tree, "Bypass", true);
    tree.insert (tree.end(), { 0x01, 0x01, std::uint8_t (bypassed ? 2 : 3) }); // var: one byte, bool true/false
    tree.push_back (0x00);                                                    // no children
    out.insert (out.end(), tree.begin(), tree.end());
    // The tree's byte count follows the tree itself, in 8 bytes, and the name without a terminator
    // ends the stream.
    appendLittleEndian (out, tree.size(), 8);
    append (out, "JUCEPrivateData");
    return out;
}

std::string stateText (const std::string& gain, const std::string& polarity, const std::string& velocity)
{
    // Adjacent raw literals join at compile time. The values are pasted in verbatim, so callers
    // must pass exactly the text the processor writes.
    return R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMS>)"
           R"(<PARAM id="gain" value=")" + gain + R"("/>)"
           R"(<PARAM id="polarity" value=")" + polarity + R"("/>)"
           R"(<PARAM id="velocity" value=")" + velocity + R"("/>)"
           "</PARAMS>";
}

Bytes getState (Vst::IComponent& component)
{
    // The stream lives on the stack; its reference count is never allowed to delete it.
    MemoryStream stream;

    if (component.getState (&stream) != kResultOk)
        throw std::runtime_error ("IComponent::getState failed");

    // Returns a copy, because the stream is destroyed when this function returns.
    return stream.bytes();
}

std::string toStdString (const Vst::TChar* text)
{
    // The UTF-16 text up to its zero terminator, converted to a UTF-8 std::string.
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text))).toStdString();
}

Vst::ParameterInfo parameterInfo (Vst::IEditController& controller, int index)
{
    Vst::ParameterInfo info {};

    // Throws rather than returning zeroed info, so a bad index fails with the index instead of
    // comparing against zeros.
    if (controller.getParameterInfo (index, info) != kResultOk)
        throw std::runtime_error ("no parameter info at index " + std::to_string (index));

    return info;
}

testing::AssertionResult isSingleClick (const juce::AudioBuffer<float>& buffer, int position, float value)
{
    // Exactly two channels are required; any other count fails before any sample is looked at.
    if (buffer.getNumChannels() != 2)
        return testing::AssertionFailure() << buffer.getNumChannels() << " channels";

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int s = 0; s < buffer.getNumSamples(); ++s)
        {
            const auto expected = s == position ? value : 0.0f;
            const auto actual = buffer.getSample (c, s);

            // Comparing bits means -0.0 does not pass for 0.0, and a value off by one ulp fails.
            // The message shows the first mismatch in hex.
            if (std::bit_cast<std::uint32_t> (actual) != std::bit_cast<std::uint32_t> (expected))
                return testing::AssertionFailure() << "channel " << c << " sample " << s << ": " << actual
                                                   << " (bits 0x" << std::hex << std::bit_cast<std::uint32_t> (actual)
                                                   << "), expected " << expected << " (bits 0x"
                                                   << std::bit_cast<std::uint32_t> (expected) << ")";
        }

    return testing::AssertionSuccess();
}

testing::AssertionResult isSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int s = 0; s < buffer.getNumSamples(); ++s)
            if (std::bit_cast<std::uint32_t> (buffer.getSample (c, s)) != 0)
                return testing::AssertionFailure() << "channel " << c << " sample " << s << " is " << buffer.getSample (c, s);

    return testing::AssertionSuccess();
}
} // namespace korvel::host

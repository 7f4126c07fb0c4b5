// Korvel loaded by JUCE's VST3 hosting (VST3PluginFormat), as a JUCE-based
// host application sees it: its description, its parameters, the audio it
// renders and the state it saves and restores.

#include "host/HostTestSupport.h"

#include <gtest/gtest.h>

#include <bit>

using namespace korvel::host;
using namespace Steinberg;

namespace
{
// A fresh hosted instance for each test, so parameter changes and bypass never carry over between
// tests.
class Hosted : public testing::Test
{
protected:
    HostedKorvel hosted;

    // Throws rather than returning null, so a missing ID fails the test with that ID instead of
    // crashing.
    juce::AudioProcessorParameter& parameter (Vst::ParamID id) const
    {
        auto* p = hosted.parameter (id);

        if (p == nullptr)
            throw std::runtime_error ("no hosted parameter " + std::to_string (id));

        return *p;
    }

    // The new value reaches the module only with the next render, as the comment in the state
    // round-trip test notes.
    void set (Vst::ParamID id, float normalised) const { parameter (id).setValueNotifyingHost (normalised); }
    float value (Vst::ParamID id) const { return parameter (id).getValue(); }
};

// Note 60 on MIDI channel 1, placed at sample offset position within the block. The offset must be
// below blockSize, 256.
juce::MidiBuffer noteOnAt (int position, int velocity = 100)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) velocity), position);
    return midi;
}

// What a JUCE host stores in its project for a VST3 plug-in: an XML element
// holding the component state in base64, in JUCE's binary XML wrapping.
juce::MemoryBlock hostProjectState (const Bytes& componentStateBytes)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")
        ->addTextElement (juce::MemoryBlock (componentStateBytes.data(), componentStateBytes.size()).toBase64Encoding());

    juce::MemoryBlock data;
    // JUCE's binary wrapping of XML, the form setStateInformation reads back.
    juce::AudioProcessor::copyXmlToBinary (state, data);
    return data;
}

// Given as bits because the click helpers compare bit for bit, so the expected amplitude at -6 dB
// must be exactly this float.
const float minus6dB = std::bit_cast<float> (0x3F004DCEu); // 0.501187205
constexpr float gainMinus6dB = 0.9f;                       // normalised: (-6 + 60) / 60
} // namespace

TEST_F (Hosted, IsDescribedAsAnInstrumentFromOrvane)
{
    const auto& d = hosted.description;

    EXPECT_EQ (d.name, "Korvel");
    EXPECT_EQ (d.descriptiveName, "Korvel");
    EXPECT_EQ (d.manufacturerName, "Orvane");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_EQ (d.category, "Instrument|Synth");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.numInputChannels, 0);

    // JUCE 8 writes a moduleinfo.json into the bundle, and JUCE 8's hosting
    // describes the plug-in from it without loading the module; the file lists
    // no buses, so the description counts no output channels. JUCE 7 writes
    // none, and its hosting counts the channels of the module's buses. The
    // instance below has its two outputs either way.
    const auto moduleInfo = juce::File (KORVEL_VST3_BUNDLE).getChildFile ("Contents/Resources/moduleinfo.json");
    // juce7Or8 picks the answer for the JUCE version this test was built with.
    EXPECT_EQ (moduleInfo.existsAsFile(), juce7Or8 (false, true));
    EXPECT_EQ (d.numOutputChannels, juce7Or8 (2, 0));
    EXPECT_EQ (juce::File (d.fileOrIdentifier), juce::File (KORVEL_VST3_BUNDLE));

    // JUCE's ID for a VST3 class hashes the four words of its class ID.
    juce::uint32 hash = 0;
    // The hash is h = h * 31 + word over the class ID's four words, wrapping in 32 bits and then
    // cast to int.
    for (juce::uint32 word : { 0xABCDEF01u, 0x9182FAEBu, 0x4f72766eu, 0x4b72766cu })
        hash = hash * 31 + word;
    EXPECT_EQ (d.uniqueId, (int) hash);

    auto& instance = *hosted.instance;
    EXPECT_EQ (instance.getName(), "Korvel");
    EXPECT_TRUE (instance.acceptsMidi());
    EXPECT_FALSE (instance.producesMidi());
    EXPECT_FALSE (instance.supportsDoublePrecisionProcessing());
    EXPECT_EQ (instance.getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (instance.getLatencySamples(), 0);
}

TEST_F (Hosted, ShowsTheParametersThenBypassThenTheMidiControllers)
{
    const auto& parameters = hosted.instance->getParameters();
    ASSERT_EQ (parameters.size(), 4 + ids::numMidiControllers);

    // Continuous parameters report JUCE's default step count, so isDiscrete is expected exactly
    // when the step count differs from it.
    const auto continuous = juce::AudioProcessor::getDefaultNumParameterSteps();

    const struct
    {
        Vst::ParamID id;
        const char* name;
        int numSteps;
        float defaultValue;
    } expected[] = {
        { ids::gain, "Gain (dB)", continuous, 1.0f },
        { ids::polarity, "Invert Polarity", 2, 0.0f },
        { ids::velocity, "Use Velocity", 2, 0.0f },
        { ids::bypass, "Bypass", 2, 0.0f },
    };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getParameterID(), juce::String (expected[i].id));
        EXPECT_EQ (p->getName (100), expected[i].name);
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_EQ (p->getNumSteps(), expected[i].numSteps);
        EXPECT_EQ (p->isDiscrete(), expected[i].numSteps != continuous);
        EXPECT_EQ (p->getDefaultValue(), expected[i].defaultValue);
        EXPECT_EQ (p->getValue(), expected[i].defaultValue);
        EXPECT_TRUE (p->isAutomatable());
    }

    // The same object as the fourth listed parameter, not a separate bypass parameter.
    EXPECT_EQ (hosted.instance->getBypassParameter(), parameters[3]);

    for (int i = 0; i < ids::numMidiControllers; ++i)
    {
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[4 + i]);
        ASSERT_NE (p, nullptr);
        ASSERT_EQ (p->getParameterID(), juce::String (ids::firstMidiController + (Vst::ParamID) i)) << i;
        // The MIDI controller parameters must not be offered to the host for automation, matching
        // their flags of 0 on the controller side.
        ASSERT_FALSE (p->isAutomatable()) << i;
    }
}

TEST_F (Hosted, RendersOneClickAtTheNotesPosition)
{
    // All zero bits even though render fills the input with 0.25. With no note, the plug-in
    // overwrites the whole block.
    EXPECT_TRUE (isSilent (hosted.render ({})));
    // At full gain with velocity off, the click is exactly 1.0.
    EXPECT_TRUE (isSingleClick (hosted.render (noteOnAt (37)), 37, 1.0f));

    set (ids::gain, gainMinus6dB);
    // Gain 0.9 maps to -6 dB, so the click's amplitude is minus6dB.
    EXPECT_TRUE (isSingleClick (hosted.render (noteOnAt (37)), 37, minus6dB));

    set (ids::polarity, 1.0f);
    // Inverting polarity flips the click's sign while gain stays at -6 dB. Offset 200 is still
    // inside the 256-sample block.
    EXPECT_TRUE (isSingleClick (hosted.render (noteOnAt (200)), 200, -minus6dB));

    // Nothing is carried over into the next block.
    EXPECT_TRUE (isSilent (hosted.render ({})));
}

TEST_F (Hosted, BypassRendersSilence)
{
    // With bypass on, even a note gives all zero bits rather than a click or the 0.25 input.
    set (ids::bypass, 1.0f);
    EXPECT_TRUE (isSilent (hosted.render (noteOnAt (37))));

    set (ids::bypass, 0.0f);
    EXPECT_TRUE (isSingleClick (hosted.render (noteOnAt (37)), 37, 1.0f));
}

TEST_F (Hosted, StateRoundTripsThroughTheHostsProject)
{
    set (ids::gain, gainMinus6dB);
    set (ids::velocity, 1.0f);
    set (ids::bypass, 1.0f);
    EXPECT_TRUE (isSilent (hosted.render (noteOnAt (37)))); // delivers the changes to the module

    // Velocity is "1.0", polarity stays "0.0", and bypass travels in the wrapper's private data as
    // true.
    const auto savedComponentState = getState (hosted.component());
    EXPECT_EQ (savedComponentState, componentState (stateText ("-6.0", "0.0", "1.0"), true));

    juce::MemoryBlock project;
    // The host's own project form of the state, not the raw component bytes.
    hosted.instance->getStateInformation (project);

    // A second, independent instance from the same bundle, restored only from the project data.
    HostedKorvel reloaded;
    reloaded.instance->setStateInformation (project.getData(), (int) project.getSize());

    // The restored module must hand back byte-for-byte the state that was saved.
    EXPECT_EQ (getState (reloaded.component()), savedComponentState);

    auto* gain = reloaded.parameter (ids::gain);
    auto* velocity = reloaded.parameter (ids::velocity);
    auto* polarity = reloaded.parameter (ids::polarity);
    auto* bypass = reloaded.parameter (ids::bypass);
    ASSERT_TRUE (gain != nullptr && velocity != nullptr && polarity != nullptr && bypass != nullptr);
    EXPECT_FLOAT_EQ (gain->getValue(), gainMinus6dB);
    EXPECT_EQ (velocity->getValue(), 1.0f);
    EXPECT_EQ (polarity->getValue(), 0.0f);
    EXPECT_EQ (bypass->getValue(), 1.0f);

    // The restored bypass still silences a note.
    EXPECT_TRUE (isSilent (reloaded.render (noteOnAt (37))));

    bypass->setValueNotifyingHost (0.0f);
    // With velocity on, the click is the note's float velocity (100 / 127) times the -6 dB gain.
    const auto velocity100 = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).getFloatVelocity();
    EXPECT_TRUE (isSingleClick (reloaded.render (noteOnAt (37)), 37, velocity100 * minus6dB));
}

TEST_F (Hosted, RestoresAComponentStateWithParametersAndBypass)
{
    // Polarity on, velocity off, and bypassed, built by hand rather than saved from an instance.
    const auto restored = componentState (stateText ("-6.0", "1.0", "0.0"), true);
    const auto project = hostProjectState (restored);
    hosted.instance->setStateInformation (project.getData(), (int) project.getSize());

    // Restoring and then saving again gives back the same bytes.
    EXPECT_EQ (getState (hosted.component()), restored);
    EXPECT_FLOAT_EQ (value (ids::gain), gainMinus6dB);
    EXPECT_EQ (value (ids::polarity), 1.0f);
    EXPECT_EQ (value (ids::velocity), 0.0f);
    EXPECT_EQ (value (ids::bypass), 1.0f);

    EXPECT_TRUE (isSilent (hosted.render (noteOnAt (37))));

    set (ids::bypass, 0.0f);
    // Once bypass is off, the restored polarity inverts the click. Velocity is off, so the
    // amplitude is the plain -6 dB value.
    EXPECT_TRUE (isSingleClick (hosted.render (noteOnAt (37)), 37, -minus6dB));
}

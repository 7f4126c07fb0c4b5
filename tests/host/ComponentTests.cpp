// The audio module through IComponent and IAudioProcessor: processing
// formats, buses, speaker arrangements, units, and the component state that a
// host stores with its project.

#include "host/HostTestSupport.h"

#include <gtest/gtest.h>

using namespace korvel::host;
using namespace Steinberg;

namespace
{
// The IComponent of a JUCE-hosted instance that has not been prepared, so
// that the module is inactive and takes new arrangements.
class HostedComponent : public testing::Test
{
protected:
    HostedKorvel hosted;
    Vst::IComponent& component = hosted.component();
    ComPtr<Vst::IAudioProcessor> processor = queryInterface<Vst::IAudioProcessor> (&component);

    Vst::SpeakerArrangement outputArrangement() const
    {
        Vst::SpeakerArrangement arrangement = 0;
        EXPECT_EQ (processor->getBusArrangement (Vst::kOutput, 0, arrangement), kResultTrue);
        return arrangement;
    }
};

const std::string freshText = stateText ("0.0", "0.0", "0.0");
} // namespace

TEST_F (HostedComponent, ProcessesOnly32BitSamplesWithNoLatencyOrTail)
{
    ASSERT_TRUE (processor);
    EXPECT_EQ (processor->canProcessSampleSize (Vst::kSample32), kResultTrue);
    EXPECT_EQ (processor->canProcessSampleSize (Vst::kSample64), kResultFalse);
    EXPECT_EQ (processor->getLatencySamples(), 0u);
    EXPECT_EQ (processor->getTailSamples(), Vst::kNoTail);
}

TEST_F (HostedComponent, HasOneMidiInputAndOneStereoOutputBus)
{
    EXPECT_EQ (component.getBusCount (Vst::kEvent, Vst::kInput), 1);
    EXPECT_EQ (component.getBusCount (Vst::kEvent, Vst::kOutput), 0);
    EXPECT_EQ (component.getBusCount (Vst::kAudio, Vst::kInput), 0);
    EXPECT_EQ (component.getBusCount (Vst::kAudio, Vst::kOutput), 1);

    const struct
    {
        Vst::MediaType type;
        const char* name;
        int32 channelCount;
    } buses[] = {
        { Vst::kEvent, "MIDI Input", 16 },
        { Vst::kAudio, "Output", 2 },
    };

    for (const auto& bus : buses)
    {
        SCOPED_TRACE (bus.name);
        const auto direction = bus.type == Vst::kEvent ? Vst::kInput : Vst::kOutput;
        Vst::BusInfo info {};
        ASSERT_EQ (component.getBusInfo (bus.type, direction, 0, info), kResultTrue);
        EXPECT_EQ (info.mediaType, bus.type);
        EXPECT_EQ (info.direction, direction);
        EXPECT_EQ (toStdString (info.name), bus.name);
        EXPECT_EQ (info.channelCount, bus.channelCount);
        EXPECT_EQ (info.busType, Vst::kMain);
        EXPECT_EQ (info.flags, (uint32) Vst::BusInfo::kDefaultActive);
    }

    EXPECT_EQ (outputArrangement(), Vst::SpeakerArr::kStereo);
}

TEST_F (HostedComponent, TakesAMonoOrStereoOutputArrangementOnly)
{
    const struct
    {
        const char* name;
        Vst::SpeakerArrangement requested;
        tresult expectedResult;
    } cases[] = {
        { "mono", Vst::SpeakerArr::kMono, kResultTrue },
        { "5.1", Vst::SpeakerArr::k51, kResultFalse },
        { "stereo", Vst::SpeakerArr::kStereo, kResultTrue },
        { "L C R", Vst::SpeakerArr::k30Cine, kResultFalse },
        { "left only", Vst::kSpeakerL, kResultFalse },
        { "surround pair", Vst::SpeakerArr::kStereoSurround, kResultFalse },
        { "mono again", Vst::SpeakerArr::kMono, kResultTrue },
        { "7.1", Vst::SpeakerArr::k71Cine, kResultFalse },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (processor->setBusArrangements (nullptr, 0, &c.requested, 1), c.expectedResult);

        const auto after = outputArrangement();

        if (c.expectedResult == kResultTrue)
            EXPECT_EQ (after, c.requested);
        else
            EXPECT_TRUE (after == Vst::SpeakerArr::kMono || after == Vst::SpeakerArr::kStereo) << std::hex << after;

        Vst::BusInfo info {};
        component.getBusInfo (Vst::kAudio, Vst::kOutput, 0, info);
        EXPECT_EQ (info.channelCount, Vst::SpeakerArr::getChannelCount (after));
    }

    // There is no input bus to arrange, and the output keeps its arrangement.
    // JUCE 8's wrapper answers kResultFalse; JUCE 7.0.5's answers `false`
    // converted to tresult, which is kResultOk.
    auto stereo = Vst::SpeakerArr::kStereo;
    ASSERT_EQ (processor->setBusArrangements (nullptr, 0, &stereo, 1), kResultTrue);
    Vst::SpeakerArrangement input = Vst::SpeakerArr::kStereo, output = Vst::SpeakerArr::kMono;
    EXPECT_EQ (processor->setBusArrangements (&input, 1, &output, 1), juce7Or8 (kResultOk, kResultFalse));
    EXPECT_EQ (outputArrangement(), Vst::SpeakerArr::kStereo);
}

TEST_F (HostedComponent, RefusesNewArrangementsWhileActive)
{
    hosted.render ({}); // prepares, which activates the module

    auto mono = Vst::SpeakerArr::kMono;
    EXPECT_EQ (processor->setBusArrangements (nullptr, 0, &mono, 1), kResultFalse);
    EXPECT_EQ (outputArrangement(), Vst::SpeakerArr::kStereo);
}

TEST_F (HostedComponent, HasTheRootUnitWithOneFactoryPresetsProgram)
{
    const auto units = queryInterface<Vst::IUnitInfo> (&component);
    ASSERT_TRUE (units);

    ASSERT_EQ (units->getUnitCount(), 1);
    Vst::UnitInfo unit {};
    ASSERT_EQ (units->getUnitInfo (0, unit), kResultTrue);
    EXPECT_EQ (unit.id, Vst::kRootUnitId);
    EXPECT_EQ (unit.parentUnitId, Vst::kNoParentUnitId);
    EXPECT_EQ (toStdString (unit.name), "Root Unit");

    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultTrue);
    EXPECT_EQ (unit.programListId, list.id);
    EXPECT_EQ (toStdString (list.name), "Factory Presets");
    EXPECT_EQ (list.programCount, 1);

    Vst::String128 programName { u'x' };
    ASSERT_EQ (units->getProgramName (list.id, 0, programName), kResultTrue);
    EXPECT_EQ (toStdString (programName), "");
}

//==============================================================================
TEST (ComponentState, FreshModuleSaves223Bytes)
{
    DirectKorvel korvel;
    const auto state = getState (*korvel.component);

    ASSERT_EQ (state.size(), 223u);
    EXPECT_EQ (state, componentState (freshText, false));

    // Spot checks that do not go through the builder: the processor's block is
    // 163 bytes with a byte count of 0x9A, the wrapper's data ends the state.
    EXPECT_EQ (Bytes (state.begin(), state.begin() + 8), (Bytes { 'V', 'C', '2', '!', 0x9A, 0, 0, 0 }));
    EXPECT_EQ (std::string (state.begin() + 8, state.begin() + 162), freshText);
    EXPECT_EQ (state[162], 0);
    EXPECT_EQ (Bytes (state.begin() + 163, state.begin() + 171), Bytes (8, 0));
    EXPECT_EQ (state[163 + 8 + 27], 3); // "Bypass" is false
    EXPECT_EQ (Bytes (state.begin() + 200, state.begin() + 208), (Bytes { 29, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (std::string (state.begin() + 208, state.end()), "JUCEPrivateData");
}

TEST (ComponentState, SetStateRestoresTheParametersAndTheBypassSwitch)
{
    DirectKorvel korvel;
    const auto restored = componentState (stateText ("-12.0", "1.0", "0.0"), true);

    MemoryStream in (restored);
    ASSERT_EQ (korvel.component->setState (&in), kResultTrue);

    // The module saves what it was given, the texts of the values included.
    EXPECT_EQ (getState (*korvel.component), restored);

    // A host then hands the same state to the controller, which takes the
    // values from the module it is connected to.
    ASSERT_EQ (in.seek (0, IBStream::kIBSeekSet, nullptr), kResultOk);
    korvel.controller->setComponentState (&in);

    EXPECT_FLOAT_EQ ((float) korvel.controller->getParamNormalized (ids::gain), 0.8f); // (-12 + 60) / 60
    EXPECT_EQ (korvel.controller->getParamNormalized (ids::polarity), 1.0);
    EXPECT_EQ (korvel.controller->getParamNormalized (ids::velocity), 0.0);
    EXPECT_EQ (korvel.controller->getParamNormalized (ids::bypass), 1.0);

    // And back: the fresh state undoes every change.
    MemoryStream fresh (componentState (freshText, false));
    ASSERT_EQ (korvel.component->setState (&fresh), kResultTrue);
    EXPECT_EQ (getState (*korvel.component), componentState (freshText, false));
}

TEST (ComponentState, StateWithoutTheWrappersDataStillRestoresTheProcessor)
{
    DirectKorvel korvel;

    // An older host project may hold only the processor's block.
    auto block = componentState (stateText ("-6.0", "0.0", "1.0"), false);
    block.resize (block.size() - 60);

    MemoryStream in (block);
    ASSERT_EQ (korvel.component->setState (&in), kResultTrue);
    EXPECT_EQ (getState (*korvel.component), componentState (stateText ("-6.0", "0.0", "1.0"), false));
}

TEST (ComponentState, DamagedStatesLeaveTheModuleAliveAndUnchanged)
{
    DirectKorvel korvel;
    const auto restored = componentState (stateText ("-12.0", "1.0", "0.0"), true);
    MemoryStream in (restored);
    ASSERT_EQ (korvel.component->setState (&in), kResultTrue);

    // Damaged projects: a state nesting 100,000 elements deep, enough to
    // overflow the 8 MB stack of this thread if the parser ever saw it; a
    // binary property of a negative size, on which JUCE's allocation throws
    // through the host; an element with 100,000 attributes, which would stall
    // the host for seconds at this load and at every save after it.
    const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8"?> )";
    std::string nested = declaration + "<PARAMS>", wide = declaration + "<PARAMS";

    for (auto i = 0; i < 100000; ++i)
    {
        nested += "<x>";
        wide += " a" + std::to_string (i) + "=\"1\"";
    }

    for (auto i = 0; i < 100000; ++i)
        nested += "</x>";

    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "nested 100,000 deep", nested + "</PARAMS>" },
        { "binary property of a negative size", declaration + R"(<PARAMS base64:blob="-1.AAAA"/>)" },
        { "100,000 attributes", wide + "/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MemoryStream damaged (componentState (c.text, true));
        EXPECT_EQ (korvel.component->setState (&damaged), kResultTrue);
        EXPECT_EQ (getState (*korvel.component), restored);
    }
}

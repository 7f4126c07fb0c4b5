// The parameters as the edit controller describes them to a host, read
// straight from IEditController (ParameterInfo) and IMidiMapping.

#include "host/HostTestSupport.h"

#include <gtest/gtest.h>

using namespace korvel::host;
using namespace Steinberg;

namespace
{
// Fixture that gives each test a freshly created and connected component and controller, so
// parameter values changed in one test never reach another.
class Controller : public testing::Test
{
protected:
    DirectKorvel korvel;
    // Bound in declaration order: korvel is declared first, so its constructor has already created
    // the controller that this reference points to.
    Vst::IEditController& controller = *korvel.controller.get();
};
} // namespace

TEST_F (Controller, ListsTheThreeParametersThenBypassThenTheMidiControllers)
{
    // One row for each ordinary parameter, in the order the controller lists them at indexes 0 to
    // 3.
    const struct
    {
        Vst::ParamID id;
        const char* title;
        // Each expected short title is the title cut to eight characters; for example, "Gain (dB)"
        // becomes "Gain (dB".
        const char* shortTitle;
        int32 stepCount;
        // A normalised value in 0..1. Gain defaults to 1.0, which the value-text test below shows
        // as "0.0" dB.
        double defaultNormalised;
        int32 flags;
    } expected[] = {
        { ids::gain, "Gain (dB)", "Gain (dB", 0, 1.0, Vst::ParameterInfo::kCanAutomate },
        { ids::polarity, "Invert Polarity", "Invert P", 1, 0.0, Vst::ParameterInfo::kCanAutomate },
        { ids::velocity, "Use Velocity", "Use Velo", 1, 0.0, Vst::ParameterInfo::kCanAutomate },
        { ids::bypass, "Bypass", "Bypass", 1, 0.0, Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsBypass },
    };

    // This is an ASSERT so the loops below never ask for an index the controller does not have.
    ASSERT_EQ (controller.getParameterCount(), 4 + ids::numMidiControllers);

    for (int i = 0; i < 4; ++i)
    {
        // Labels every failure in this iteration with the parameter's title.
        SCOPED_TRACE (expected[i].title);
        const auto info = parameterInfo (controller, i);

        EXPECT_EQ (info.id, expected[i].id);
        EXPECT_EQ (toStdString (info.title), expected[i].title);
        EXPECT_EQ (toStdString (info.shortTitle), expected[i].shortTitle);
        EXPECT_EQ (toStdString (info.units), "");
        EXPECT_EQ (info.stepCount, expected[i].stepCount);
        EXPECT_EQ (info.defaultNormalizedValue, expected[i].defaultNormalised);
        EXPECT_EQ (info.flags, expected[i].flags);
        EXPECT_EQ (info.unitId, Vst::kRootUnitId);
        // A freshly created controller must also hold each default as its current value, not only
        // report it in ParameterInfo.
        EXPECT_EQ (controller.getParamNormalized (info.id), expected[i].defaultNormalised);
    }

    // 16 channels x 130 (the 128 controllers, channel pressure, pitch bend),
    // with consecutive IDs, neither automatable nor anything else.
    for (int i = 0; i < ids::numMidiControllers; ++i)
    {
        const auto info = parameterInfo (controller, 4 + i);
        // IDs run consecutively in index order. For example, index 130 is the first controller of
        // the second channel. ASSERT stops at the first mismatch instead of reporting up to 2080
        // failures.
        ASSERT_EQ (info.id, ids::firstMidiController + (Vst::ParamID) i) << "MIDI controller parameter " << i;
        ASSERT_EQ (info.flags, 0) << "MIDI controller parameter " << i;
    }
}

TEST_F (Controller, MapsEveryMidiControllerOfEveryChannelOntoItsParameter)
{
    // IMidiMapping is an optional interface; the ASSERT stops the test before a null mapping would
    // be dereferenced.
    const auto mapping = queryInterface<Vst::IMidiMapping> (&controller);
    ASSERT_TRUE (mapping);

    const struct
    {
        int16 channel;
        Vst::CtrlNumber controllerNumber;
        // The expected ID is firstMidiController + channel * 130 + controller number. Aftertouch
        // maps to 128 and pitch bend to 129. For example, channel 15 with pitch bend gives 15 *
        // 130 + 129 = 2079, the last of the 2080 IDs.
        Vst::ParamID expected;
    } cases[] = {
        { 0, 0, ids::firstMidiController },
        { 0, 7, ids::firstMidiController + 7 },
        { 0, Vst::kAfterTouch, ids::firstMidiController + 128 },
        { 0, Vst::kPitchBend, ids::firstMidiController + 129 },
        { 1, 0, ids::firstMidiController + 130 },
        { 15, 64, ids::firstMidiController + 15 * 130 + 64 },
        { 15, Vst::kPitchBend, ids::firstMidiController + ids::numMidiControllers - 1 },
    };

    for (const auto& c : cases)
    {
        Vst::ParamID id = 0;
        // The first argument is bus index 0. id starts at 0, so a call that returns kResultTrue
        // without writing it is caught.
        EXPECT_EQ (mapping->getMidiControllerAssignment (0, c.channel, c.controllerNumber, id), kResultTrue);
        EXPECT_EQ (id, c.expected) << "channel " << c.channel << " controller " << c.controllerNumber;
    }
}

TEST_F (Controller, ShowsJucesDefaultValueTexts)
{
    // Gain's normalised range maps linearly onto -60..0 dB with one decimal. For example, 0.5
    // gives -30.0 and 0.9 gives -60 + 0.9 * 60 = -6.0.
    const struct
    {
        Vst::ParamID id;
        double normalised;
        const char* text;
    } cases[] = {
        { ids::gain, 1.0, "0.0" },
        { ids::gain, 0.0, "-60.0" },
        { ids::gain, 0.5, "-30.0" },
        { ids::gain, 0.9, "-6.0" },
        { ids::polarity, 1.0, "On" },
        { ids::polarity, 0.0, "Off" },
        { ids::velocity, 1.0, "On" },
        { ids::velocity, 0.0, "Off" },
    };

    for (const auto& c : cases)
    {
        Vst::String128 text {};
        ASSERT_EQ (controller.getParamStringByValue (c.id, c.normalised, text), kResultOk);
        EXPECT_EQ (toStdString (text), c.text) << "parameter " << c.id << " at " << c.normalised;
    }

    // Typed text is read as decibels and held to the range and the 0.1 dB steps.
    Vst::ParamValue value = -1.0;
    // A zero-terminated UTF-16 string, as hosts pass typed text.
    Vst::TChar typed[] = { u'-', u'6', u'.', u'0', 0 };
    ASSERT_EQ (controller.getParamValueByString (ids::gain, typed, value), kResultOk);
    // -6.0 dB gives (-6 + 60) / 60 = 0.9. value starts at -1.0, so a call that returns kResultOk
    // without writing it fails. The comparison is done in float because the parsed value need not
    // be exactly the double 0.9.
    EXPECT_FLOAT_EQ ((float) value, 0.9f);
}

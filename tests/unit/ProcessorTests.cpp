/*
 * Tests the processor's fixed answers about buses, programs and identity, and checks that its
 * three parameters have the expected IDs, names, defaults, ranges and value mappings. Each test
 * builds its own KorvelProcessor. The shared helpers setParameter and rawValue set and read values
 * in plain units. makeLayout and setOf build the channel layouts that are passed to
 * isBusesLayoutSupported.
 */
#include "common/ProcessorTestHelpers.h"
#include "processor/KorvelParameters.h"

#include <gtest/gtest.h>

using namespace korvel::test;
using juce::AudioChannelSet;

namespace
{
// One row of the layout table: the output set to offer, whether a stereo input bus is added beside
// it, and the answer the processor must give.
struct LayoutCase
{
    const char* name;
    AudioChannelSet output;
    bool withInput;
    bool accepted;
};

// Always builds exactly one output bus. The optional stereo input is there to show that an input
// bus does not change whether the output is accepted.
juce::AudioProcessor::BusesLayout makeLayout (const LayoutCase& c)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (c.output);

    if (c.withInput)
        layout.inputBuses.add (AudioChannelSet::stereo());

    return layout;
}

// Builds a set channel by channel, so a stereo pair not made by stereo() can be tested, and so can
// pairs with the wrong channel types.
AudioChannelSet setOf (std::initializer_list<AudioChannelSet::ChannelType> types)
{
    AudioChannelSet set;
    for (auto type : types)
        set.addChannel (type);
    return set;
}
} // namespace

// "left only" fails with the right types but too few channels. "two discrete channels" and
// "surround pair" fail with the right count but the wrong types. So acceptance has to depend on
// the exact channel types, not only on the count.
TEST (Processor, AcceptsOnlyMonoOrStereoOutput)
{
    const LayoutCase cases[] = {
        { "mono", AudioChannelSet::mono(), false, true },
        { "stereo", AudioChannelSet::stereo(), false, true },
        { "stereo built by channel types", setOf ({ AudioChannelSet::left, AudioChannelSet::right }), false, true },
        { "stereo whatever the input side", AudioChannelSet::stereo(), true, true },
        { "mono whatever the input side", AudioChannelSet::mono(), true, true },
        { "LCR", AudioChannelSet::createLCR(), false, false },
        { "5.1", AudioChannelSet::create5point1(), false, false },
        { "left only", setOf ({ AudioChannelSet::left }), false, false },
        { "two discrete channels", AudioChannelSet::discreteChannels (2), false, false },
        { "surround pair", setOf ({ AudioChannelSet::leftSurround, AudioChannelSet::rightSurround }), false, false },
        { "disabled output", AudioChannelSet::disabled(), false, false },
    };

    KorvelProcessor processor;

    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (makeLayout (c)), c.accepted) << c.name;

    // A default-constructed layout has no buses at all, and it must be refused as well.
    EXPECT_FALSE (processor.isBusesLayoutSupported ({})) << "no output bus at all";
}

TEST (Processor, DeclaresOneStereoOutputBusAndNoInput)
{
    KorvelProcessor processor;

    EXPECT_EQ (processor.getBusCount (true), 0);
    // This is an ASSERT because getBus (false, 0) on the next line needs at least one output bus.
    ASSERT_EQ (processor.getBusCount (false), 1);

    auto* bus = processor.getBus (false, 0);
    EXPECT_EQ (bus->getName(), "Output");
    EXPECT_EQ (bus->getDefaultLayout(), AudioChannelSet::stereo());
    EXPECT_TRUE (bus->isEnabledByDefault());
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);

    processor.enableAllBuses();
    // Mono is accepted here. It is still the layout after the refused 5.1 request, so a refusal
    // leaves the previous layout in place.
    EXPECT_TRUE (processor.setChannelLayoutOfBus (false, 0, AudioChannelSet::mono()));
    EXPECT_FALSE (processor.setChannelLayoutOfBus (false, 0, AudioChannelSet::create5point1()));
    EXPECT_EQ (processor.getChannelLayoutOfBus (false, 0), AudioChannelSet::mono());
}

TEST (Processor, GivesTheFixedAnswers)
{
    KorvelProcessor processor;

    EXPECT_EQ (processor.getName(), "Korvel");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    // There is exactly one program. Selecting program 3 leaves the current program at 0, renaming
    // is ignored, and every index, including 5 and -1, reads back an empty name.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.changeProgramName (0, "renamed");

    for (int index : { 0, 5, -1 })
        EXPECT_TRUE (processor.getProgramName (index).isEmpty()) << index;
}

TEST (Parameters, ListsGainPolarityVelocityWithTheirDefaults)
{
    KorvelProcessor processor;
    const auto& list = processor.getParameters();
    // This is an ASSERT so that list[i] in the loop stays in range.
    ASSERT_EQ (list.size(), 3);

    struct Expected
    {
        const char* id;
        const char* name;
        float normalisedDefault;
        int numSteps;
        bool discrete;
    };

    // Gain's normalised default of 1.0 is the top of its -60 to 0 dB range. That is why rawValue
    // reads 0 for all three parameters: gain sits at 0 dB and both switches are off.
    const Expected expected[] = {
        { "gain", "Gain (dB)", 1.0f, juce::AudioProcessor::getDefaultNumParameterSteps(), false },
        { "polarity", "Invert Polarity", 0.0f, 2, true },
        { "velocity", "Use Velocity", 0.0f, 2, true },
    };

    for (int i = 0; i < 3; ++i)
    {
        // The cast is needed because the parameter ID and version hint belong to
        // RangedAudioParameter, not to the base class in the list.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (list[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected[i].id);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        // A length limit of 100 is large enough that the full name is compared, not a shortened
        // one.
        EXPECT_EQ (parameter->getName (100), expected[i].name);
        EXPECT_TRUE (parameter->getLabel().isEmpty());
        EXPECT_EQ (parameter->getDefaultValue(), expected[i].normalisedDefault);
        EXPECT_EQ (parameter->getValue(), expected[i].normalisedDefault);
        EXPECT_EQ (parameter->getNumSteps(), expected[i].numSteps);
        EXPECT_EQ (parameter->isDiscrete(), expected[i].discrete);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_FALSE (parameter->isOrientationInverted());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (rawValue (processor, expected[i].id), 0.0f);
    }

    // The range is linear (skew 1), so normalised n maps to -60 + 60n dB and is then snapped to a
    // 0.1 dB step.
    const auto& range = processor.parameters.getParameterRange ("gain");
    EXPECT_EQ (range.start, -60.0f);
    EXPECT_EQ (range.end, 0.0f);
    EXPECT_EQ (range.interval, 0.1f);
    EXPECT_EQ (range.skew, 1.0f);
    EXPECT_FALSE (range.symmetricSkew);
}

TEST (Parameters, GainMapsAndSnapsNormalisedValues)
{
    KorvelProcessor processor;
    auto* gain = processor.parameters.getParameter ("gain");

    const struct
    {
        float normalised;
        float decibels;
    } cases[] = {
        { 0.0f, -60.0f }, { 0.5f, -30.0f }, { 1.0f, 0.0f }, { -0.5f, -60.0f }, { 1.5f, 0.0f }, { 0.5004f, -30.0f },
    };

    // Out-of-range inputs clamp: -0.5 gives -60 and 1.5 gives 0. The value 0.5004 maps to -29.976,
    // which snaps to -30.0.
    for (const auto& c : cases)
    {
        gain->setValueNotifyingHost (c.normalised);
        EXPECT_FLOAT_EQ (rawValue (processor, "gain"), c.decibels) << c.normalised;
    }

    // Every reachable raw value is one of the 601 steps of 0.1 dB.
    for (int i = 0; i <= 1000; ++i)
    {
        gain->setValueNotifyingHost ((float) i / 1000.0f);
        // For example, -12.3 dB gives (60 - 12.3) / 0.1 = 477 steps. The 1e-3 tolerance absorbs
        // the float error of that division.
        const auto steps = (rawValue (processor, "gain") + 60.0f) / 0.1f;
        EXPECT_NEAR (steps, std::round (steps), 1.0e-3) << i;
    }
}

TEST (Parameters, SwitchesTurnOnFromHalfAndReadOnOff)
{
    KorvelProcessor processor;

    for (const auto* id : { "polarity", "velocity" })
    {
        auto* parameter = processor.parameters.getParameter (id);
        // Both switches change at exactly half: 0.4999 reads raw 0 and "Off", while 0.5 reads raw
        // 1 and "On".
        parameter->setValueNotifyingHost (0.4999f);
        EXPECT_EQ (rawValue (processor, id), 0.0f) << id;
        EXPECT_EQ (parameter->getCurrentValueAsText(), "Off") << id;
        parameter->setValueNotifyingHost (0.5f);
        EXPECT_EQ (rawValue (processor, id), 1.0f) << id;
        EXPECT_EQ (parameter->getCurrentValueAsText(), "On") << id;
    }

    auto* gain = processor.parameters.getParameter ("gain");
    // Gain text shows one decimal place at both ends of the range.
    EXPECT_EQ (gain->getText (1.0f, 100), "0.0");
    EXPECT_EQ (gain->getText (0.0f, 100), "-60.0");
    // The text "-12.34" must give the same normalised value as -12.3 dB, the nearest 0.1 dB step.
    EXPECT_FLOAT_EQ (gain->getValueForText ("-12.34"), gain->convertTo0to1 (-12.3f));
}

TEST (Processor, InstancesShareNothing)
{
    KorvelProcessor first;
    KorvelProcessor second;

    // Setting gain on one instance leaves the other at its 0 dB default. A fresh instance's tree
    // has type PARAMS and no guiScale property.
    setParameter (first, "gain", -12.0f);
    EXPECT_EQ (rawValue (second, "gain"), 0.0f);
    EXPECT_EQ (first.parameters.state.getType().toString(), "PARAMS");
    EXPECT_FALSE (second.parameters.state.hasProperty ("guiScale"));
}

// Feeds arbitrary bytes to KorvelProcessor::setStateInformation and checks,
// after every input, what must hold whatever the host hands us:
//   - every parameter's raw value is finite, within its range and on its
//     step: gain is -60 + 0.1 k for a whole k from 0 to 600, a switch is 0 or 1,
//     and the normalised value the host sees is within 0..1;
//   - rendering a block with a note-on gives a finite click within -1..1;
//   - the state saved afterwards restores, in a fresh processor, to the same
//     values, and saving that processor gives the same bytes again;
//   - a text the state check lets through is one JUCE's parser reads as a
//     document, nesting no deeper than the check's limit (the check walks the
//     text as the parser does, and this holds the two to each other).
// Each input runs on a thread with a 256 KB stack, as a host's worker thread
// may have, so that deep recursion crashes at the depths where it would in a
// host rather than only past the 8 MB of the main thread. Crashes, leaks and
// undefined behaviour are reported by the sanitizers.

#include "processor/KorvelParameters.h"
#include "processor/KorvelProcessor.h"
#include "processor/KorvelStateText.h"

#include <pthread.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
const char* const parameterIds[] = { korvel::ParameterIds::gain, korvel::ParameterIds::polarity, korvel::ParameterIds::velocity };

[[noreturn]] void fail (const char* what, const char* id, double value)
{
    std::fprintf (stderr, "StateFuzzer: %s (parameter \"%s\", value %.17g)\n", what, id, value);
    std::abort();
}

float rawValue (KorvelProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

void checkParameters (KorvelProcessor& processor)
{
    for (const auto* id : parameterIds)
    {
        const auto value = rawValue (processor, id);
        const auto normalised = processor.parameters.getParameter (id)->getValue();

        if (! std::isfinite (value))
            fail ("raw value is not finite", id, value);

        if (! (normalised >= 0.0f && normalised <= 1.0f))
            fail ("normalised value outside 0..1", id, normalised);

        if (id == korvel::ParameterIds::gain)
        {
            if (value < -60.0f || value > 0.0f)
                fail ("gain outside -60..0 dB", id, value);

            const auto step = std::lround ((static_cast<double> (value) + 60.0) * 10.0);

            if (std::abs (static_cast<double> (value) - (-60.0 + 0.1 * static_cast<double> (step))) > 1.0e-4)
                fail ("gain is not on a 0.1 dB step", id, value);
        }
        else if (value != 0.0f && value != 1.0f)
        {
            fail ("switch is neither 0 nor 1", id, value);
        }
    }
}

void checkRendering (KorvelProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 16);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 3);
    processor.processBlock (buffer, midi);

    const auto click = buffer.getSample (0, 3);

    if (! std::isfinite (click) || std::abs (click) > 1.0f || click == 0.0f)
        fail ("click is not a finite non-zero value within -1..1", "gain", click);
}

juce::MemoryBlock save (KorvelProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void checkSaveRestoresTheSameValues (KorvelProcessor& processor)
{
    const auto saved = save (processor);

    KorvelProcessor restored;
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    for (const auto* id : parameterIds)
        if (rawValue (restored, id) != rawValue (processor, id))
            fail ("a saved state restores to another value", id, rawValue (restored, id));

    if (save (restored) != saved)
    {
        std::fprintf (stderr, "StateFuzzer: save -> restore -> save is not byte-stable\nfirst:  %s\nsecond: %s\n",
                      saved.toString().toRawUTF8() + 8, save (restored).toString().toRawUTF8() + 8);
        std::abort();
    }
}
// The deepest element of a parsed document, the root at depth 1, found
// without recursion.
int depthOf (const juce::XmlElement& root)
{
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };
    auto deepest = 0;

    while (! pending.empty())
    {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        deepest = std::max (deepest, depth);

        for (const auto* child : element->getChildIterator())
            pending.emplace_back (child, depth + 1);
    }

    return deepest;
}

void checkAcceptedTextParses (const std::uint8_t* data, std::size_t size)
{
    if (! korvel::stateTextToRestore (data, static_cast<int> (size)).has_value())
        return;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, static_cast<int> (size));

    if (xml == nullptr)
    {
        std::fprintf (stderr, "StateFuzzer: an accepted text is one JUCE's parser rejects\n");
        std::abort();
    }

    if (const auto depth = depthOf (*xml); depth > korvel::maxStateNestingDepth)
    {
        std::fprintf (stderr, "StateFuzzer: an accepted text nests %d deep\n", depth);
        std::abort();
    }
}

struct Input
{
    const std::uint8_t* data;
    std::size_t size;
};

void* runOne (void* argument)
{
    const auto& input = *static_cast<const Input*> (argument);

    KorvelProcessor processor;
    processor.setStateInformation (input.data, static_cast<int> (input.size));

    checkParameters (processor);
    checkRendering (processor);
    checkSaveRestoresTheSameValues (processor);
    checkAcceptedTextParses (input.data, input.size);
    return nullptr;
}

void runOnSmallStack (const Input& input)
{
    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, 256 * 1024);

    pthread_t thread;

    if (pthread_create (&thread, &attributes, runOne, const_cast<Input*> (&input)) != 0)
    {
        std::fprintf (stderr, "StateFuzzer: could not start a thread\n");
        std::abort();
    }

    pthread_join (thread, nullptr);
    pthread_attr_destroy (&attributes);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The processor's value tree state starts a timer, which needs JUCE's
    // message manager. No message loop is run, so the timer never fires and
    // every input sees the same processor. The initialiser is never destroyed:
    // as a static it would be destroyed after the list of JUCE's
    // DeletedAtShutdown objects that its destructor walks (that list is made
    // later, by the first timer), and the process ends right after the run.
    static const auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInitialiser);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return -1; // the host never hands over state this large; not worth the time

    runOnSmallStack ({ data, size });
    return 0;
}

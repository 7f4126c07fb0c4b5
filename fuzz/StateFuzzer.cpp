// Feeds arbitrary bytes to KorvelProcessor::setStateInformation and checks,
// after every input, what must hold whatever the host hands us:
//   - every parameter's raw value is finite, within its range and on its
//     step: gain is -60 + 0.1 k for a whole k from 0 to 600, a switch is 0 or 1,
//     and the normalised value the host sees is within 0..1;
//   - rendering a block with a note-on gives a finite click within -1..1;
//   - the state saved afterwards passes the state check and restores, in a
//     fresh processor, to the same values, and saving that processor gives
//     the same bytes again;
//   - no node of the processor's tree holds a property name twice;
//   - for a block the state check lets through (the check walks the text as
//     JUCE's parser does, and this holds the two to each other): JUCE reads the
//     block as a document that nests no deeper than the check's limit, has no
//     element with more attributes (repeats included) than its limit, no
//     attribute value longer in UTF-8 than its limit, no more distinct element,
//     attribute and property names than its limit, and no decoded "base64:"
//     value declaring a negative size or more than its characters carry; and
//     the text the check returns parses into the document's tree with every
//     repeated property dropped, the first of each name kept.
// Each input runs on a thread with a 256 KB stack, as a host's worker thread
// may have, so that deep recursion crashes at the depths where it would in a
// host rather than only past the 8 MB of the main thread. Crashes, leaks and
// undefined behaviour are reported by the sanitizers.

#include "processor/KorvelParameters.h"
#include "processor/KorvelProcessor.h"
#include "processor/KorvelStateText.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace
{
const char* const parameterIds[] = { korvel::ParameterIds::gain, korvel::ParameterIds::polarity,
                                     korvel::ParameterIds::velocity };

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

    // The state check counts what the processor may add to a restored tree as
    // present already, so whatever it saves passes the check again.
    if (! korvel::stateTextToRestore (saved.getData(), static_cast<int> (saved.getSize())).has_value())
    {
        std::fprintf (stderr, "StateFuzzer: a saved state is one the state check refuses\n%s\n",
                      saved.toString().toRawUTF8() + 8);
        std::abort();
    }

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

[[noreturn]] void failText (const juce::String& message)
{
    std::fprintf (stderr, "StateFuzzer: %s\n", message.toRawUTF8());
    std::abort();
}

// The deepest element of a parsed document, the root at depth 1, found
// without recursion. Text is no level of its own: the parser reads it without
// recursing, and a tree has no node for it.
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
            if (! child->isTextElement())
                pending.emplace_back (child, depth + 1);
    }

    return deepest;
}

// Every element of a parsed document, text elements left out (their content
// is held as an attribute, which is not one the text spelled out), found
// without recursion.
std::vector<const juce::XmlElement*> elementsOf (const juce::XmlElement& root)
{
    std::vector<const juce::XmlElement*> elements, pending { &root };

    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();

        if (element->isTextElement())
            continue;

        elements.push_back (element);

        for (const auto* child : element->getChildIterator())
            pending.push_back (child);
    }

    return elements;
}

// Every node of a tree, found without recursion.
std::vector<juce::ValueTree> nodesOf (const juce::ValueTree& root)
{
    std::vector<juce::ValueTree> nodes, pending { root };

    while (! pending.empty())
    {
        auto node = pending.back();
        pending.pop_back();

        for (const auto& child : node)
            pending.push_back (child);

        nodes.push_back (std::move (node));
    }

    return nodes;
}

// A property name that some node of the tree holds twice, or an empty string.
// A tree built from XML can: its property set is appended to without a check.
// Identifiers are pooled and compared by the address of their text, so equal
// names are equal addresses.
juce::String repeatedPropertyName (const juce::ValueTree& root)
{
    std::vector<const char*> names;

    for (const auto& node : nodesOf (root))
    {
        names.clear();

        for (auto i = 0; i < node.getNumProperties(); ++i)
            names.push_back (node.getPropertyName (i).getCharPointer().getAddress());

        std::sort (names.begin(), names.end());

        if (const auto repeat = std::adjacent_find (names.begin(), names.end()); repeat != names.end())
            return node.getType().toString() + "." + juce::String::fromUTF8 (*repeat);
    }

    return {};
}

// The document as JUCE reads it stays within the state check's limits on its
// nesting, each element's attributes (repeats included) and each attribute
// value's UTF-8 bytes, and a "base64:" value that JUCE decodes declares a size
// its characters can carry (checked before the document becomes a tree, as
// building the tree is what allocates it). Returns the element and attribute
// names.
std::unordered_set<juce::String> checkDocumentWithinLimits (const juce::XmlElement& document)
{
    if (const auto depth = depthOf (document); depth > korvel::maxStateNestingDepth)
        failText ("an accepted text nests " + juce::String (depth) + " deep");

    std::unordered_set<juce::String> names;

    for (const auto* element : elementsOf (document))
    {
        names.insert (element->getTagName());
        const auto numAttributes = element->getNumAttributes();

        if (numAttributes > korvel::maxStateElementAttributes)
            failText ("an accepted text has " + juce::String (numAttributes) + " attributes in <"
                      + element->getTagName() + ">");

        for (auto i = 0; i < numAttributes; ++i)
        {
            const auto& name = element->getAttributeName (i);
            const auto& value = element->getAttributeValue (i);
            names.insert (name);

            if (const auto bytes = value.getNumBytesAsUTF8(); bytes > (size_t) korvel::maxStateValueBytes)
                failText ("an accepted text has a value of " + juce::String ((juce::int64) bytes) + " bytes in "
                          + element->getTagName() + "." + name);

            if (name.startsWith ("base64:") && value.containsChar ('.'))
            {
                const auto declared = value.upToFirstOccurrenceOf (".", false, false).getIntValue();
                const auto characters = (juce::int64) value.fromFirstOccurrenceOf (".", false, false).length();

                if (declared < 0 || declared > characters * 3 / 4)
                    failText ("an accepted text has a base64 value declaring " + juce::String (declared)
                              + " bytes in " + juce::String (characters) + " characters, in "
                              + element->getTagName() + "." + name);
            }
        }
    }

    return names;
}

// The distinct names are the document's element and attribute names and its
// tree's property names, which include those of decoded "base64:" attributes
// without the prefix.
void checkDistinctNames (std::unordered_set<juce::String> names, const juce::ValueTree& tree)
{
    for (const auto& node : nodesOf (tree))
        for (auto i = 0; i < node.getNumProperties(); ++i)
            names.insert (node.getPropertyName (i).toString());

    if (names.size() > (size_t) korvel::maxStateDistinctNames)
        failText ("an accepted text holds " + juce::String ((juce::int64) names.size()) + " distinct names");
}

// A copy of the tree in which each node holds only the first property of each
// name, in the order of their first appearance. getProperty gives the first of
// a name, and each name is set once, when it first appears.
juce::ValueTree withFirstOfEachName (const juce::ValueTree& node)
{
    juce::ValueTree copy (node.getType());

    for (auto i = 0; i < node.getNumProperties(); ++i)
        if (const auto name = node.getPropertyName (i); ! copy.hasProperty (name))
            copy.setProperty (name, node.getProperty (name), nullptr);

    // Deep only as far as checkDocumentWithinLimits has let through.
    for (const auto& child : node)
        copy.appendChild (withFirstOfEachName (child), nullptr);

    return copy;
}

// Whether two property values are equal. JUCE compares two binary values
// with memcmp, which for two empty blocks (base64:x="0.") is passed null
// pointers, so those are compared here by size first.
bool sameValue (const juce::var& a, const juce::var& b)
{
    const auto* blockA = a.getBinaryData();
    const auto* blockB = b.getBinaryData();

    if (blockA != nullptr && blockB != nullptr)
        return blockA->getSize() == blockB->getSize()
               && (blockA->isEmpty() || std::memcmp (blockA->getData(), blockB->getData(), blockA->getSize()) == 0);

    return (blockA == nullptr) == (blockB == nullptr) && a == b;
}

// Whether two trees have the same types, the same properties in the same
// order and the same children: what ValueTree::isEquivalentTo asks, and the
// order too (a save writes the properties in order). Deep only as far as
// checkDocumentWithinLimits has let through.
bool sameTree (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (a.getType() != b.getType() || a.getNumProperties() != b.getNumProperties()
        || a.getNumChildren() != b.getNumChildren())
        return false;

    for (auto i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName (i);

        if (name != b.getPropertyName (i) || ! sameValue (a.getProperty (name), b.getProperty (name)))
            return false;
    }

    for (auto i = 0; i < a.getNumChildren(); ++i)
        if (! sameTree (a.getChild (i), b.getChild (i)))
            return false;

    return true;
}

juce::String abbreviated (const juce::ValueTree& tree)
{
    const auto text = tree.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return text.length() > 2000 ? text.substring (0, 2000) + "..." : text;
}

// The text AudioProcessor::getXmlFromBinary parses, for a block it reads.
juce::String blockText (const std::uint8_t* data, std::size_t size)
{
    const auto count = static_cast<int> (juce::ByteOrder::littleEndianInt (data + 4));
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (data) + 8,
                                   juce::jmin (static_cast<int> (size) - 8, count));
}

// For a block the state check lets through: the document as JUCE reads it
// parses and stays within the check's limits (the check walks the text as the
// parser does, and this holds the two to each other), and the text the check
// returns parses into the document's tree less every repeated property, the
// first of each name kept.
void checkAcceptedText (const std::uint8_t* data, std::size_t size)
{
    const auto text = korvel::stateTextToRestore (data, static_cast<int> (size));

    if (! text.has_value())
        return;

    const auto document = juce::AudioProcessor::getXmlFromBinary (data, static_cast<int> (size));

    if (document == nullptr)
        failText ("an accepted text is one JUCE's parser rejects");

    auto names = checkDocumentWithinLimits (*document);
    const auto tree = juce::ValueTree::fromXml (*document);
    checkDistinctNames (std::move (names), tree);

    // Unless a repeated attribute was cut, the text is the block's own, whose
    // tree is built already.
    const auto restored = [&]
    {
        if (*text == blockText (data, size))
            return tree;

        const auto restoredXml = juce::parseXML (*text);

        if (restoredXml == nullptr)
            failText ("the text to restore is one JUCE's parser rejects");

        return juce::ValueTree::fromXml (*restoredXml);
    }();

    const auto expected = withFirstOfEachName (tree);

    if (const auto repeated = repeatedPropertyName (restored); repeated.isNotEmpty())
        failText ("the text to restore still repeats " + repeated + ": " + abbreviated (restored));

    if (! sameTree (restored, expected))
        failText ("the text to restore gives another tree than the document's, first of each name kept\n"
                  "restored: " + abbreviated (restored) + "\nexpected: " + abbreviated (expected));
}

// What the processor holds after a restore, whatever the block, names each
// property of a node once.
void checkNoRepeatedProperty (KorvelProcessor& processor)
{
    if (const auto repeated = repeatedPropertyName (processor.parameters.state); repeated.isNotEmpty())
        failText ("the processor's tree holds " + repeated + " twice");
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

    checkNoRepeatedProperty (processor);
    checkParameters (processor);
    checkRendering (processor);
    checkSaveRestoresTheSameValues (processor);
    checkAcceptedText (input.data, input.size);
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

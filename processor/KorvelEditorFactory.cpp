#include "editor/KorvelEditor.h"
#include "processor/KorvelProcessor.h"

// Kept apart from the rest of the processor: this is the one place where the
// processor knows about its editor.

bool KorvelProcessor::hasEditor() const
{
    return true;
}

juce::AudioProcessorEditor* KorvelProcessor::createEditor()
{
    return new KorvelEditor (*this);
}

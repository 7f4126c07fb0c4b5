#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in object: one stereo-or-mono output bus, three parameters, and a
// click of one sample for every note-on. The parameter tree is the whole of
// its state; it keeps nothing between blocks.
class KorvelProcessor : public juce::AudioProcessor
{
public:
    KorvelProcessor();
    ~KorvelProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Public so that the editor's attachments can bind to it and the editor
    // can keep its scale factor in the tree.
    juce::AudioProcessorValueTreeState parameters;

    // Held while the state is saved or restored, around the copy and the
    // replacement of the parameter tree. Whoever reads or writes the tree's
    // root outside the value tree state (the editor's "guiScale", on the
    // message thread) takes it too, since a host may save or restore on
    // another thread; the value tree state's own lock is private. One lock for
    // all instances: it is held only for a tree copy or swap, never by the
    // audio thread.
    static juce::CriticalSection& getStateTreeLock() noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvelProcessor)
};

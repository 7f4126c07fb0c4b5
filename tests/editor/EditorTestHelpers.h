#pragma once

#include "editor/KorvelColours.h"
#include "editor/KorvelEditor.h"
#include "editor/KorvelFont.h"
#include "processor/KorvelProcessor.h"

#include <memory>
#include <stdexcept>

namespace korvel::test
{
// An editor made the way the host makes it, through the processor.
inline std::unique_ptr<KorvelEditor> openEditor (KorvelProcessor& processor)
{
    auto* editor = dynamic_cast<KorvelEditor*> (processor.createEditor());

    if (editor == nullptr)
        throw std::runtime_error ("createEditor did not make a KorvelEditor");

    return std::unique_ptr<KorvelEditor> (editor);
}

template <typename ComponentType> ComponentType& childAt (juce::Component& parent, int index)
{
    if (auto* child = dynamic_cast<ComponentType*> (parent.getChildComponent (index)))
        return *child;

    throw std::runtime_error ("unexpected child at index " + std::to_string (index));
}

// The editor's controls, found by their place among its children (back to
// front: label, slider, polarity, velocity; the resizer corner comes last).
struct EditorParts
{
    explicit EditorParts (KorvelEditor& editor) :
        label (childAt<juce::Label> (editor, 0)), slider (childAt<juce::Slider> (editor, 1)),
        polarity (childAt<juce::ToggleButton> (editor, 2)), velocity (childAt<juce::ToggleButton> (editor, 3)),
        lookAndFeel (dynamic_cast<KorvelLookAndFeel&> (editor.getLookAndFeel()))
    {
    }

    juce::Label& label;
    juce::Slider& slider;
    juce::ToggleButton& polarity;
    juce::ToggleButton& velocity;
    KorvelLookAndFeel& lookAndFeel;
};

// The slider's value box: the one label among the slider's children.
inline juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

// A processor with its editor open at a given size, and the editor's parts.
struct EditorAtSize
{
    EditorAtSize (int width, int height) : editor (openEditor (processor)), parts (*editor)
    {
        editor->setSize (width, height);
    }

    KorvelProcessor processor;
    std::unique_ptr<KorvelEditor> editor;
    EditorParts parts;
};

// Names the cases of a parameterised test after their `name` field.
inline constexpr auto nameOfCase = [] (const auto& testInfo) { return std::string (testInfo.param.name); };

// Width of a text in the editor's font, measured as the layout measures it.
inline int measuredTextWidth (const juce::String& text, float fontHeight)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (makeKorvelFont (fontHeight), text, 0.0f, 0.0f);
    return juce::roundToInt (glyphs.getBoundingBox (0, -1, true).getWidth());
}

// Counts every callback a value tree sends.
struct TreeCallbackCounter : juce::ValueTree::Listener
{
    explicit TreeCallbackCounter (juce::ValueTree treeToWatch) : tree (std::move (treeToWatch))
    {
        tree.addListener (this);
    }

    ~TreeCallbackCounter() override
    {
        tree.removeListener (this);
    }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
    {
        ++calls;
    }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override
    {
        ++calls;
    }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override
    {
        ++calls;
    }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override
    {
        ++calls;
    }
    void valueTreeParentChanged (juce::ValueTree&) override
    {
        ++calls;
    }
    void valueTreeRedirected (juce::ValueTree&) override
    {
        ++calls;
    }

    juce::ValueTree tree;
    int calls = 0;
};
} // namespace korvel::test

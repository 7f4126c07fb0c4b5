// Renders a freshly opened editor at its default size into the PNG named on
// the command line, for the documentation.

#include "editor/KorvelEditor.h"
#include "processor/KorvelProcessor.h"

#include <iostream>
#include <memory>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: KorvelEditorScreenshot <output.png>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    KorvelProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    if (! out.openedOk() || ! png.writeImageToStream (image, out))
    {
        std::cerr << "could not write " << file.getFullPathName() << "\n";
        return 1;
    }

    std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return 0;
}

// velto-art: redraws the faceplate, the wood texture and the app icon at each of its sizes and
// writes them as PNG files, plus a half-size copy of the faceplate for the documentation.
// Usage: velto-art [resources folder [docs folder]]; the defaults are the source tree's.
#include "FaceplateDrawing.h"
#include "IconArt.h"
#include "WoodArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    if (!file.getParentDirectory().createDirectory())
        return false;

    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

juce::File folderFromArgument (int argc, char** argv, int index, const char* fallback)
{
    return argc > index ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[index]) : juce::File (fallback);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto resources = folderFromArgument (argc, argv, 1, VELTO_ART_RESOURCES_DIR);
    const auto docs = folderFromArgument (argc, argv, 2, VELTO_ART_DOCS_DIR);

    const auto faceplate = renderFaceplate();
    std::vector<std::pair<juce::File, juce::Image>> outputs = {
        {resources.getChildFile ("velto_faceplate.png"), faceplate},
        {resources.getChildFile ("fx_wood.png"), renderWood()},
        {docs.getChildFile ("faceplate.png"), faceplate.rescaled (faceplate.getWidth() / 2, faceplate.getHeight() / 2,
                                                                  juce::Graphics::highResamplingQuality)},
    };
    for (const int size : kIconSizes)
        outputs.emplace_back (resources.getChildFile ("icons/velto-" + juce::String (size) + ".png"),
                              renderIcon (size));

    for (const auto& [file, image] : outputs)
    {
        if (!writePng (image, file))
        {
            std::fprintf (stderr, "velto-art: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("velto-art: wrote %s\n", file.getFullPathName().toRawUTF8());
    }
    return 0;
}

// velto-art: redraws the faceplate and the wood texture and writes them as PNG files.
// Usage: velto-art [output folder]; the default is the source tree's resources/ folder.
#include "FaceplateArt.h"
#include "WoodArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                      : juce::File (VELTO_ART_DEFAULT_OUTPUT));

    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "velto-art: cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    const std::pair<const char*, juce::Image> outputs[] = { { "velto_faceplate.png", renderFaceplate() },
                                                            { "fx_wood.png", renderWood() } };
    for (const auto& [name, image] : outputs)
    {
        const auto file = folder.getChildFile (name);
        if (! writePng (image, file))
        {
            std::fprintf (stderr, "velto-art: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf ("velto-art: wrote %s\n", file.getFullPathName().toRawUTF8());
    }
    return 0;
}

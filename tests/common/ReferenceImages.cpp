#include "ReferenceImages.h"

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

juce::File outputFile (const juce::String& name)
{
    const auto root = juce::SystemStats::getEnvironmentVariable ("VELTO_TEST_OUTPUT", {});
    const auto folder =
        root.isNotEmpty() ? juce::File (root) : juce::File::getSpecialLocation (juce::File::tempDirectory);
    return folder.getChildFile ("references").getChildFile (name + ".png");
}

bool channelsDiffer (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) > tolerance || std::abs (a.getGreen() - b.getGreen()) > tolerance ||
           std::abs (a.getBlue() - b.getBlue()) > tolerance || std::abs (a.getAlpha() - b.getAlpha()) > tolerance;
}
} // namespace

::testing::AssertionResult matchesReference (const juce::Image& picture, const juce::File& folder,
                                             const juce::String& name, int channelTolerance, double differingShare)
{
    const auto referenceFile = folder.getChildFile (name + ".png");

    if (juce::SystemStats::getEnvironmentVariable ("VELTO_UPDATE_REFERENCES", {}) == "1")
    {
        if (!writePng (picture, referenceFile))
            return ::testing::AssertionFailure() << "cannot write " << referenceFile.getFullPathName();
        return ::testing::AssertionFailure() << "reference rewritten: look at " << referenceFile.getFullPathName()
                                             << " and commit it";
    }

    const auto reference = juce::ImageFileFormat::loadFrom (referenceFile);
    if (!reference.isValid())
        return ::testing::AssertionFailure() << "no reference " << referenceFile.getFullPathName()
                                             << " (VELTO_UPDATE_REFERENCES=1 writes it)";

    writePng (picture, outputFile (name));
    if (reference.getBounds() != picture.getBounds())
        return ::testing::AssertionFailure() << name << ": " << picture.getWidth() << " x " << picture.getHeight()
                                             << ", reference " << reference.getWidth() << " x "
                                             << reference.getHeight();

    juce::Image differences (juce::Image::RGB, picture.getWidth(), picture.getHeight(), true);
    int differing = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (channelsDiffer (picture.getPixelAt (x, y), reference.getPixelAt (x, y), channelTolerance))
            {
                ++differing;
                differences.setPixelAt (x, y, juce::Colours::white);
            }

    const auto allowed = (int)(differingShare * picture.getWidth() * picture.getHeight());
    if (differing <= allowed)
        return ::testing::AssertionSuccess();

    writePng (differences, outputFile (name + "-differences"));
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ from the reference (at most "
                                         << allowed << " may); see " << outputFile (name).getFullPathName();
}

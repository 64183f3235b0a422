#include "FaceplateDrawing.h"
#include "IconArt.h"
#include "WoodArt.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
struct Artwork
{
    juce::String fileName;
    std::function<juce::Image()> render;
    bool transparent = false; // the icon: drawn on a clear ground, so alpha counts too
};

// Pixels, not PNG bytes: the encoder's output may differ between library versions. A channel may
// differ by a couple of steps, which floating-point rounding in another build could cause.
int countDifferingPixels (const juce::Image& a, const juce::Image& b)
{
    constexpr int tolerance = 2;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // Premultiplied, as the images hold them: a faint shadow pixel's colour, divided by
            // its tiny alpha, would magnify the PNG round trip's rounding.
            const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
            if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance ||
                std::abs (p.getBlue() - q.getBlue()) > tolerance || std::abs (p.getAlpha() - q.getAlpha()) > tolerance)
                ++differing;
        }
    }
    return differing;
}

// Leaves the redrawn image where a failing run can be looked at.
void keepForInspection (const juce::Image& image, const juce::String& fileName)
{
    const auto folder = juce::File (juce::SystemStats::getEnvironmentVariable (
                                        "VELTO_TEST_OUTPUT",
                                        juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()))
                            .getChildFile ("art");
    const auto file = folder.getChildFile (fileName);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

TEST (ArtRegeneration, RedrawnArtworkMatchesTheCommittedImages)
{
    std::vector<Artwork> artworks = {{"velto_faceplate.png", renderFaceplate}, {"fx_wood.png", renderWood}};
    for (const int size : kIconSizes)
        artworks.push_back (
            {"icons/velto-" + juce::String (size) + ".png", [size] { return renderIcon (size); }, true});

    for (const auto& artwork : artworks)
    {
        SCOPED_TRACE (artwork.fileName);
        const auto committed =
            juce::ImageFileFormat::loadFrom (juce::File (VELTO_RESOURCES_DIR).getChildFile (artwork.fileName));
        ASSERT_TRUE (committed.isValid());

        const auto redrawn = artwork.render();
        EXPECT_EQ (redrawn.hasAlphaChannel(), artwork.transparent);
        ASSERT_EQ (redrawn.getBounds(), committed.getBounds());

        const int differing = countDifferingPixels (redrawn, committed);
        if (differing != 0)
            keepForInspection (redrawn, artwork.fileName);
        EXPECT_EQ (differing, 0)
            << "the generator no longer draws the committed image: run velto-art and commit the result";
    }
}

/*
 * Checks the embedded image resources. The faceplate and wood PNG headers must give their expected
 * sizes and format, and Art::wood must decode once to a seamless, opaque 480 by 480 tile. The
 * faceplate must be bright or dark where the editor puts its meters, knobs and panel. readHeader
 * reads header fields straight from the embedded bytes, and seamRatio scores how well a tile
 * wraps. A synthetic ramp shows that the score does flag a seam.
 */
#include "editor/FaceplateArt.h"
#include "kit/BxArt.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

namespace
{
struct PngHeader
{
    int width, height, bitDepth, colourType;
};

// Reads the big-endian IHDR fields that follow the 8-byte PNG signature and the chunk length and
// type: width at byte 16, height at 20, bit depth at 24 and colour type at 25. The caller checks
// the signature first.
PngHeader readHeader (const char* data)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (data);
    const auto be32 = [bytes] (int at)
    {
        return (int)((juce::uint32)bytes[at] << 24 | (juce::uint32)bytes[at + 1] << 16 |
                     (juce::uint32)bytes[at + 2] << 8 | bytes[at + 3]);
    };
    return {be32 (16), be32 (20), bytes[24], bytes[25]};
}

// Sum of the absolute red, green and blue differences, from 0 for equal colours up to 765 for
// black against white; alpha is ignored.
int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
           std::abs (a.getBlue() - b.getBlue());
}

// Mean colour jump across the wrap-around edges of a tile, relative to the mean jump between
// neighbouring pixels inside it: about 1 for a seamless tile, well above for a visible seam.
double seamRatio (const juce::Image& tile)
{
    // The loops use i for both rows and columns, and j likewise, so the tile must be square.
    const int w = tile.getWidth(), h = tile.getHeight();
    double seam = 0.0, inside = 0.0;
    for (int i = 0; i < h; ++i)
    {
        seam += channelDistance (tile.getPixelAt (w - 1, i), tile.getPixelAt (0, i));
        seam += channelDistance (tile.getPixelAt (i, h - 1), tile.getPixelAt (i, 0));
        for (int j = 0; j + 1 < w; ++j)
        {
            inside += channelDistance (tile.getPixelAt (j, i), tile.getPixelAt (j + 1, i));
            inside += channelDistance (tile.getPixelAt (i, j), tile.getPixelAt (i, j + 1));
        }
    }
    // For the 64-pixel ramp below, each row jumps 765 across the left-right wrap and 0 across the
    // top-bottom wrap, a seam mean of 382.5. Neighbours differ by 765 per row spread over 63
    // steps, an inside mean of about 6.07, so the ratio is 63.
    return (seam / (2.0 * h)) / (inside / (2.0 * h * (w - 1)));
}
} // namespace

TEST (Art, ImagesAreEightBitRgbPngsOfTheirSizes)
{
    const struct
    {
        const char* name;
        const char* data;
        int width, height;
    } cases[] = {
        {"faceplate", BinaryData::velto_faceplate_png, 2000, 1280},
        {"wood", BinaryData::fx_wood_png, 480, 480},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // readHeader reads fields at fixed offsets without checking anything, so the PNG signature
        // is asserted first.
        ASSERT_EQ (std::memcmp (c.data, "\x89PNG\r\n\x1a\n", 8), 0);
        const auto header = readHeader (c.data);
        EXPECT_EQ (header.width, c.width);
        EXPECT_EQ (header.height, c.height);
        EXPECT_EQ (header.bitDepth, 8);
        EXPECT_EQ (header.colourType, 2) << "RGB without alpha";
    }
}

TEST (Art, WoodIsDecodedOnceAndTilesWithoutASeam)
{
    const auto& wood = Art::wood();
    ASSERT_TRUE (wood.isValid());
    // The same address on a second call shows that the image is held and returned by reference,
    // not decoded again.
    EXPECT_EQ (&Art::wood(), &wood);
    EXPECT_EQ (wood.getWidth(), 480);
    EXPECT_EQ (wood.getHeight(), 480);
    EXPECT_FALSE (wood.hasAlphaChannel());
    EXPECT_LT (seamRatio (wood), 1.5);
}

TEST (Art, SeamMeasureSeesASeam)
{
    juce::Image ramp (juce::Image::RGB, 64, 64, false);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ramp.setPixelAt (x, y, juce::Colour::greyLevel ((float)x / 63.0f));

    EXPECT_GT (seamRatio (ramp), 10.0);
}

TEST (Art, FaceplateHasWindowsAndSeatsWhereTheEditorPutsItsControls)
{
    const auto face =
        juce::ImageCache::getFromMemory (BinaryData::velto_faceplate_png, BinaryData::velto_faceplate_pngSize);
    ASSERT_TRUE (face.isValid());
    EXPECT_FALSE (face.hasAlphaChannel());

    // Scales by 2, because the art rectangles are in editor coordinates, half the faceplate's 2000
    // by 1280 pixels.
    const auto at = [&face] (float x, float y) { return face.getPixelAt ((int)(x * 2.0f), (int)(y * 2.0f)); };
    for (const auto& meter : {kVuInArt, kVuOutArt})
    {
        // On a meter window's centre line, 20 units below its top edge, the face must be bright
        // and its red no lower than its blue.
        const auto cream = at (meter.getCentreX(), meter.getY() + 20.0f);
        EXPECT_GT (cream.getBrightness(), 0.85f);
        EXPECT_GE (cream.getRed(), cream.getBlue());
    }

    // Knob seats and the selector's tray are dark recesses under the editor's controls.
    for (const auto& seat : {kWobbleKnobArt, kWearKnobArt, kMixKnobArt, kDriveKnobArt, kTapeArt})
        EXPECT_LT (at (seat.getCentreX(), seat.getCentreY()).getBrightness(), 0.1f);

    // A point on the plain panel, which must be dark and redder than it is blue.
    const auto panel = at (100.0f, 250.0f);
    EXPECT_LT (panel.getBrightness(), 0.25f);
    EXPECT_GT (panel.getRed(), panel.getBlue());
}

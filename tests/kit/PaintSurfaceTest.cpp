#include "KitRender.h"

#include <gtest/gtest.h>
#include <kit/Paint.h>

namespace
{
juce::uint64 fingerprint (const juce::Image& image)
{
    juce::uint64 hash = 14695981039346656037ull;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            hash ^= image.getPixelAt (x, y).getARGB();
            hash *= 1099511628211ull;
        }

    return hash;
}

juce::Image blank (int width, int height)
{
    return kittest::render (width, height, [] (juce::Graphics&) {});
}

TEST (PaintGrainTile, IsTheSameSpeckleOnEveryRun)
{
    const auto& tile = Paint::grainTile();

    ASSERT_EQ (tile.getWidth(), 128);
    ASSERT_EQ (tile.getHeight(), 128);
    // Pixels are stored premultiplied, so read-back white is only nearly 255.
    EXPECT_TRUE (kittest::near (tile.getPixelAt (0, 0), juce::Colours::white.withAlpha ((juce::uint8)169), 2));
    EXPECT_EQ (tile.getPixelAt (1, 0), juce::Colours::black.withAlpha ((juce::uint8)13));
    EXPECT_EQ (tile.getPixelAt (2, 0), juce::Colours::black.withAlpha ((juce::uint8)120));

    // Recorded once; a change here means every textured surface of every product changes.
    EXPECT_EQ (fingerprint (tile), 8502972109530906109ull);
    EXPECT_EQ (&tile, &Paint::grainTile());
}

TEST (PaintSoftShadow, ZeroOpacityDrawsNothing)
{
    const auto shadow =
        kittest::render (60, 60,
                         [] (juce::Graphics& g) {
                             Paint::softShadow (g, {10.0f, 10.0f, 40.0f, 30.0f}, 5.0f, 0.0f, 6.0f, 3.0f);
                         });

    EXPECT_TRUE (kittest::differenceBounds (shadow, blank (60, 60)).isEmpty());
}

TEST (PaintSoftShadow, WithoutSpreadAllLayersCoverTheMovedArea)
{
    const auto shadow =
        kittest::render (60, 60,
                         [] (juce::Graphics& g) {
                             Paint::softShadow (g, {10.0f, 10.0f, 40.0f, 30.0f}, 0.0f, 1.0f, 0.0f, 5.0f);
                         });

    EXPECT_EQ (kittest::differenceBounds (shadow, blank (60, 60)), juce::Rectangle<int> (10, 15, 40, 30));

    // Six layers of 1/21 .. 6/21 stack to a dark but not opaque black.
    const auto centre = shadow.getPixelAt (30, 30);
    EXPECT_EQ (centre.getRed(), 0);
    double uncovered = 1.0;

    for (int layer = 1; layer <= 6; ++layer)
        uncovered *= 1.0 - layer / 21.0;

    EXPECT_NEAR (centre.getAlpha(), 255.0 * (1.0 - uncovered), 3.0);
}

TEST (PaintInnerShadow, DarkensTheTopRimInsideTheAreaOnly)
{
    const juce::Rectangle<float> area (10.0f, 10.0f, 60.0f, 40.0f);
    const auto shadowed =
        kittest::render (80, 60, [&] (juce::Graphics& g) { Paint::innerShadow (g, area, 4.0f, 0.8f, 6, 2); });

    EXPECT_TRUE (area.toNearestInt().contains (kittest::differenceBounds (shadowed, blank (80, 60))));
    EXPECT_GT (shadowed.getPixelAt (40, 11).getAlpha(), shadowed.getPixelAt (40, 48).getAlpha());
    EXPECT_EQ (shadowed.getPixelAt (40, 30).getAlpha(), 0);
}
} // namespace

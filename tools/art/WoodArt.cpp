#include "WoodArt.h"

#include "PeriodicNoise.h"

#include <cmath>

namespace
{
constexpr int kTileSize = 480;

// Growth rings across the tile; a whole number, so the pattern meets itself at the side edges.
constexpr float kRingsAcross = 11.0f;

float smoothStep (float edge0, float edge1, float x)
{
    const float t = juce::jlimit (0.0f, 1.0f, (x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// Each ring darkens slowly through the late wood and ends abruptly where the next year starts.
float lateWood (float ring)
{
    const float f = ring - std::floor (ring);
    return smoothStep (0.6f, 0.9f, f) * (1.0f - smoothStep (0.92f, 1.0f, f));
}
} // namespace

juce::Image renderWood()
{
    const PeriodicFractal spacing (4, 1, 3, 0x57AA1); // uneven ring widths across the board
    const PeriodicFractal drift (3, 1, 3, 0x57AA2);   // rings wander slowly along the grain
    const PeriodicFractal fibres (240, 4, 2, 0x57AA3);
    const PeriodicNoise pores (480, 40, 0x57AA4);
    const PeriodicFractal figure (2, 3, 2, 0x57AA5); // broad light and dark patches
    juce::Random speckle (0x57AA6);

    const juce::Colour earlyWood (0xff805634), lateWoodColour (0xff3d2414), fibreDark (0xff30200f);

    juce::Image image (juce::Image::RGB, kTileSize, kTileSize, false, juce::SoftwareImageType());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < kTileSize; ++y)
    {
        for (int x = 0; x < kTileSize; ++x)
        {
            const float u = ((float)x + 0.5f) / (float)kTileSize;
            const float v = ((float)y + 0.5f) / (float)kTileSize;

            const float ring = u * kRingsAcross + 1.3f * spacing.at (u, 0.0f) + 0.3f * drift.at (u, v);
            // Fine lines between the rings, three to a ring.
            const float streak = 0.5f + 0.5f * std::sin (juce::MathConstants<float>::twoPi * 3.0f * ring);
            const float late = lateWood (ring);
            const float fibre = 0.5f + 0.5f * fibres.at (u, v);
            const float pore = juce::jmax (0.0f, pores.at (u, v) - 0.55f) * 2.2f;

            auto colour = earlyWood.interpolatedWith (lateWoodColour, juce::jlimit (0.0f, 1.0f, 0.8f * late + 0.12f));
            colour = colour.interpolatedWith (
                fibreDark, juce::jlimit (0.0f, 1.0f, 0.4f * fibre * fibre + 0.12f * streak + pore * 0.5f));
            colour = colour.withMultipliedBrightness (1.0f + 0.12f * figure.at (u, v) +
                                                      (speckle.nextFloat() - 0.5f) * 0.05f);

            data.setPixelColour (x, y, colour);
        }
    }

    return image;
}

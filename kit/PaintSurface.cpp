#include "Paint.h"

namespace
{
juce::Colour blackAt (float alpha)
{
    return juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

juce::Image makeGrainTile()
{
    constexpr int size = 128;
    juce::Image tile (juce::Image::ARGB, size, size, true);

    // A fixed seed keeps the texture identical on every run and every machine.
    juce::Random random (0x5eedd);

    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const auto v = random.nextFloat();
            const auto alpha = (juce::uint8) (std::abs (v - 0.5f) * 2.0f * 255.0f);
            tile.setPixelAt (x, y, (v > 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
        }
    }

    return tile;
}
} // namespace

namespace Paint
{
void softShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, float opacity, float spread,
                 float offsetY)
{
    const auto shadowBase = area.translated (0.0f, offsetY);

    // Layer weights 1..6 over 21 sum to the requested opacity where all six overlap.
    for (int i = 0; i < 6; ++i)
    {
        const auto grow = spread * (float)(6 - i) / 6.0f;
        g.setColour (blackAt (opacity * (float)(i + 1) / 21.0f));
        g.fillRoundedRectangle (shadowBase.expanded (grow), cornerRadius + grow);
    }
}

void innerShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, float opacity, int radius,
                  int offsetY)
{
    juce::Graphics::ScopedSaveState state (g);

    juce::Path inside;
    inside.addRoundedRectangle (area, cornerRadius);
    g.reduceClipRegion (inside);

    // A frame around the area: its shadow falls inwards across the rim and nowhere else.
    juce::Path frame;
    frame.addRectangle (area.expanded (3.0f * (float)radius));
    frame.addRoundedRectangle (area, cornerRadius);
    frame.setUsingNonZeroWinding (false);

    juce::DropShadow (blackAt (opacity), radius, {0, offsetY}).drawForPath (g, frame);
}

const juce::Image& grainTile()
{
    static const juce::Image tile = makeGrainTile();
    return tile;
}
} // namespace Paint

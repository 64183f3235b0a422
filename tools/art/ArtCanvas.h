#pragma once

#include <juce_graphics/juce_graphics.h>

// An RGB (or, for shapes on a clear ground, ARGB) image drawn in design units: the graphics context
// is scaled so that one unit covers `pixelsPerUnit` pixels, while blurs and textures work on the
// pixels themselves.
struct ArtCanvas
{
    ArtCanvas (int widthUnits, int heightUnits, float pixelsPerUnit,
               juce::Image::PixelFormat format = juce::Image::RGB);

    juce::Rectangle<int> toPixels (juce::Rectangle<float> units) const;

    const float scale;
    juce::Image image;
    juce::Graphics g;
};

namespace ArtPaint
{
// A soft shadow of a shape: a Gaussian-like blur of `radius` units, moved by `offset`.
void shadow (ArtCanvas& canvas, const juce::Path& shape, juce::Colour colour, float radius, juce::Point<float> offset);

// The shadow a recess's rim casts onto its floor, kept inside the shape.
void innerShadow (ArtCanvas& canvas, const juce::Path& shape, juce::Colour colour, float radius,
                  juce::Point<float> offset);

// Per-pixel speckle of +-amount (0..1 of full scale), the same for the same seed.
void grain (ArtCanvas& canvas, juce::Rectangle<float> area, float amount, juce::int64 seed);

// Horizontal streaks of brushed metal over `area`.
void brushed (ArtCanvas& canvas, juce::Rectangle<float> area, float amount, juce::int64 seed);

// A countersunk cross-head screw lit from above.
void screw (ArtCanvas& canvas, juce::Point<float> centre, float radius, float angle);

// Silk-screened text: the ink with a hair of shadow below it, so it reads on textured metal.
void print (ArtCanvas& canvas, const juce::String& text, juce::Rectangle<float> area, juce::Font font,
            juce::Colour colour, juce::Justification justification = juce::Justification::centred);
} // namespace ArtPaint

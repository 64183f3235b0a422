#pragma once

#include "BxTheme.h"

#include <juce_graphics/juce_graphics.h>

// The small drawing routines the kit's look is built from. All of them paint into the caller's
// graphics context in its own coordinates; the grain tile is the only thing kept between calls.
namespace Paint
{
// Repairs text whose UTF-8 bytes were read as Latin-1 ("Ã©" back to "é"); anything else comes
// back as it went in. Every text the kit draws passes through here first.
juce::String utf8 (const juce::String& text);

// A drop shadow from six stacked rounded rectangles, outermost faintest; no blur involved.
void softShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, float opacity, float spread,
                 float offsetY);

// A blurred shadow cast inwards from the rim of a rounded rectangle, as in a recessed well.
void innerShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, float opacity, int radius,
                  int offsetY);

// A 128 x 128 speckle of light and dark points, the same on every run, for tiling at low opacity.
const juce::Image& grainTile();

void phillips (juce::Graphics& g, juce::Point<float> centre, float radius, float angle);

// Text with a one-pixel emboss below it: light on light surfaces, dark on dark ones.
void engrave (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
              juce::Font font, juce::Justification justification, bool onLight, float kerning);

// One ear of a 19-inch rack panel, with its mounting slots, screws and a label along its length.
void rackEar (juce::Graphics& g, juce::Rectangle<float> area, const Bx::Finish& finish, bool leftSide,
              const juce::String& label, bool brandFont);

void woodCheek (juce::Graphics& g, juce::Rectangle<float> area, bool leftSide);
} // namespace Paint

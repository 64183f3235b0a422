#include "FaceplateLayout.h"
#include "FaceplateParts.h"

namespace FaceParts
{
namespace
{
const juce::Rectangle<float> kWhole{0.0f, 0.0f, (float)FaceLayout::width, (float)FaceLayout::height};

// A slotted rack-mounting hole with its screw, as on a 19-inch ear.
void rackSlot (ArtCanvas& canvas, juce::Point<float> centre)
{
    auto& g = canvas.g;
    const auto slot = juce::Rectangle<float> (26.0f, 13.0f).withCentre (centre);
    juce::Path path;
    path.addRoundedRectangle (slot, 6.5f);

    g.setColour (FaceInk::hole);
    g.fillPath (path);
    ArtPaint::innerShadow (canvas, path, juce::Colours::black, 3.0f, {0.0f, 2.0f});
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.strokePath (path, juce::PathStrokeType (0.8f), juce::AffineTransform::translation (0.0f, 0.8f));
    ArtPaint::screw (canvas, centre + juce::Point<float> (-3.0f, 0.0f), 8.0f, 0.4f);
}

void handle (ArtCanvas& canvas, float centreX)
{
    auto& g = canvas.g;
    const float top = 150.0f, bottom = 450.0f;
    const auto bar = juce::Rectangle<float> (centreX - 7.0f, top, 14.0f, bottom - top);

    // Mounting blocks first: the bar stands off the panel on them.
    for (const float y : {top, bottom})
    {
        const auto block = juce::Rectangle<float> (30.0f, 30.0f).withCentre ({centreX, y});
        juce::Path blockPath;
        blockPath.addRoundedRectangle (block, 5.0f);
        ArtPaint::shadow (canvas, blockPath, juce::Colours::black.withAlpha (0.75f), 5.0f, {1.0f, 4.0f});
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3b3129), block.getX(), block.getY(),
                                                 juce::Colour (0xff16110d), block.getRight(), block.getBottom(),
                                                 false));
        g.fillPath (blockPath);
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.strokePath (blockPath, juce::PathStrokeType (0.8f));
    }

    juce::Path barPath;
    barPath.addRoundedRectangle (bar, 7.0f);
    ArtPaint::shadow (canvas, barPath, juce::Colours::black.withAlpha (0.8f), 9.0f, {5.0f, 9.0f});

    // Polished chrome: bands of light across the rod, brightest a little left of centre.
    juce::ColourGradient chrome (juce::Colour (0xff3a3632), bar.getX(), 0.0f, juce::Colour (0xff2a2623), bar.getRight(),
                                 0.0f, false);
    chrome.addColour (0.18, juce::Colour (0xffb9b3aa));
    chrome.addColour (0.34, juce::Colour (0xfff4efe6));
    chrome.addColour (0.5, juce::Colour (0xff8c867e));
    chrome.addColour (0.72, juce::Colour (0xff4c4641));
    chrome.addColour (0.88, juce::Colour (0xff9a948b));
    g.setGradientFill (chrome);
    g.fillPath (barPath);

    // The warm panel reflected along the rod's lower side.
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, top, juce::Colour (0x40c8892f),
                                             0.0f, bottom, false));
    g.fillPath (barPath);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (barPath, juce::PathStrokeType (0.7f));

    for (const float y : {top, bottom})
        ArtPaint::screw (canvas, {centreX, y + (y < 300.0f ? -6.0f : 6.0f)}, 4.2f, 0.3f);
}
} // namespace

void panel (ArtCanvas& canvas)
{
    auto& g = canvas.g;
    juce::ColourGradient plate (juce::Colour (0xff2f241b), 0.0f, 0.0f, juce::Colour (0xff1b140f), 0.0f,
                                kWhole.getBottom(), false);
    plate.addColour (0.55, juce::Colour (0xff241b15));
    g.setGradientFill (plate);
    g.fillRect (kWhole);

    ArtPaint::brushed (canvas, kWhole, 0.006f, 0x7EA71);
    ArtPaint::grain (canvas, kWhole, 0.012f, 0x7EA72);

    // A soft pool of light in the upper middle, as from a studio lamp above the rack.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x16ffe2bf), FaceLayout::axis, 120.0f,
                                             juce::Colours::transparentWhite, FaceLayout::axis, 700.0f, true));
    g.fillRect (kWhole);

    // Edges fall off into shade, so the middle of the deck reads as nearest.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, FaceLayout::axis, 300.0f,
                                   juce::Colours::black.withAlpha (0.35f), 0.0f, 300.0f, true);
    vignette.addColour (0.6, juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillRect (kWhole);

    // Bevelled edge of the machined plate.
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.drawLine (2.0f, 1.5f, kWhole.getRight() - 2.0f, 1.5f, 1.2f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRect (kWhole, 1.5f);
    g.drawLine (2.0f, kWhole.getBottom() - 2.0f, kWhole.getRight() - 2.0f, kWhole.getBottom() - 2.0f, 1.5f);

    // The rack ears are part of the same plate, marked off by a fine machined groove.
    for (const float x : {52.0f, kWhole.getRight() - 52.0f})
    {
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawLine (x, 0.0f, x, kWhole.getBottom(), 1.2f);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.drawLine (x + 1.0f, 0.0f, x + 1.0f, kWhole.getBottom(), 0.8f);
    }

    for (const auto centre :
         {juce::Point<float> (26.0f, 42.0f), juce::Point<float> (26.0f, 598.0f), juce::Point<float> (974.0f, 42.0f),
          juce::Point<float> (974.0f, 598.0f)})
        rackSlot (canvas, centre);
}

void vents (ArtCanvas& canvas)
{
    auto& g = canvas.g;
    constexpr int count = 19;
    constexpr float pitch = 13.0f, slotWidth = 5.5f;
    const float left = FaceLayout::axis - pitch * (count - 1) * 0.5f;

    for (int i = 0; i < count; ++i)
    {
        const auto slot = juce::Rectangle<float> (slotWidth, 46.0f).withCentre ({left + pitch * (float)i, 60.0f});
        juce::Path path;
        path.addRoundedRectangle (slot, slotWidth * 0.5f);

        g.setColour (FaceInk::hole);
        g.fillPath (path);
        ArtPaint::innerShadow (canvas, path, juce::Colours::black, 2.5f, {0.0f, 3.0f});
        // Light catches the lower lip of each cut.
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.strokePath (path, juce::PathStrokeType (0.7f), juce::AffineTransform::translation (0.0f, 0.9f));
    }
}

void rackHandles (ArtCanvas& canvas)
{
    handle (canvas, 26.0f);
    handle (canvas, kWhole.getRight() - 26.0f);
}
} // namespace FaceParts

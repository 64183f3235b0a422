#include "IconArt.h"

#include "ArtCanvas.h"
#include "kit/BxFonts.h"

namespace
{
// Design units across the icon, whatever its size in pixels.
constexpr int kUnits = 256;

const juce::Colour kInk{0xff2c2016};
const juce::Colour kPaper{0xfff3ead6};

juce::Rectangle<float> part (juce::Rectangle<float> box, float fx, float fy, float fw, float fh)
{
    return box.getProportion (juce::Rectangle<float> (fx, fy, fw, fh));
}

void tile (ArtCanvas& canvas, bool detailed)
{
    auto& g = canvas.g;
    const juce::Rectangle<float> box (8.0f, 8.0f, 240.0f, 240.0f);
    juce::Path shape;
    shape.addRoundedRectangle (box, 46.0f);
    if (detailed)
        ArtPaint::shadow (canvas, shape, juce::Colours::black.withAlpha (0.45f), 4.0f, {0.0f, 2.0f});

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a3c31), 0.0f, box.getY(), juce::Colour (0xff1b1410),
                                             0.0f, box.getBottom(), false));
    g.fillPath (shape);
    if (detailed)
        ArtPaint::grain (canvas, box, 0.02f, 17);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.3f), 0.0f, box.getY(),
                                             juce::Colours::white.withAlpha (0.04f), 0.0f, box.getBottom(), false));
    g.strokePath (shape, juce::PathStrokeType (3.0f));
}

void shell (ArtCanvas& canvas, juce::Rectangle<float> box)
{
    auto& g = canvas.g;
    juce::Path body;
    body.addRoundedRectangle (box, 10.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e2a27), 0.0f, box.getY(), juce::Colour (0xff0f0e0d),
                                             0.0f, box.getBottom(), false));
    g.fillPath (body);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.strokePath (body, juce::PathStrokeType (2.0f));

    // The head-access ramp along the bottom edge.
    juce::Path ramp;
    ramp.startNewSubPath (box.getRelativePoint (0.21f, 0.78f));
    ramp.lineTo (box.getRelativePoint (0.79f, 0.78f));
    ramp.lineTo (box.getRelativePoint (0.83f, 1.0f));
    ramp.lineTo (box.getRelativePoint (0.17f, 1.0f));
    ramp.closeSubPath();
    g.setColour (juce::Colour (0xff37322e));
    g.fillPath (ramp);
}

void label (ArtCanvas& canvas, juce::Rectangle<float> box, bool titled)
{
    auto& g = canvas.g;
    const auto paper = part (box, 0.07f, 0.07f, 0.86f, 0.66f);
    g.setGradientFill (juce::ColourGradient (kPaper, paper.getX(), paper.getY(), juce::Colour (0xffe0d3b8),
                                             paper.getRight(), paper.getBottom(), false));
    g.fillRoundedRectangle (paper, 4.0f);

    // The faceplate cassette's three stripes, behind the window.
    const juce::Colour stripes[] = {juce::Colour (0xffe8973a), juce::Colour (0xffc0562a), juce::Colour (0xff6b3f1f)};
    for (int i = 0; i < 3; ++i)
    {
        g.setColour (stripes[i]);
        g.fillRect (part (paper, 0.0f, 0.52f + 0.12f * (float)i, 1.0f, 0.12f));
    }

    if (titled)
    {
        g.setColour (kInk);
        g.setFont (Fonts::righteous (27.0f));
        g.drawText ("Velto", part (paper, 0.06f, 0.04f, 0.9f, 0.36f), juce::Justification::centredLeft, false);
    }
}

void hub (ArtCanvas& canvas, juce::Point<float> centre, float radius, bool detailed)
{
    auto& g = canvas.g;
    const auto disc = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (kPaper);
    g.fillEllipse (disc);
    g.setColour (juce::Colour (0xff141110));
    g.fillEllipse (disc.reduced (radius * 0.35f));
    if (!detailed)
        return;

    g.setColour (juce::Colour (0xffe2dbcd));
    for (int i = 0; i < 6; ++i)
    {
        juce::Path tooth;
        tooth.addRectangle (-1.5f, -radius * 0.68f, 3.0f, radius * 0.28f);
        const float turn = juce::MathConstants<float>::twoPi * (float)i / 6.0f;
        g.fillPath (tooth, juce::AffineTransform::rotation (turn).translated (centre));
    }
}

void window (ArtCanvas& canvas, juce::Rectangle<float> box, bool detailed)
{
    auto& g = canvas.g;
    const auto opening = part (box, 0.19f, 0.4f, 0.62f, 0.22f);
    g.setColour (juce::Colour (0xff0e0c0b));
    g.fillRoundedRectangle (opening, opening.getHeight() * 0.5f);
    const float spread = box.getWidth() * 0.2f;
    for (const float dx : {-spread, spread})
        hub (canvas, opening.getCentre().translated (dx, 0.0f), opening.getHeight() * 0.36f, detailed);
}
} // namespace

juce::Image renderIcon (int size)
{
    ArtCanvas canvas (kUnits, kUnits, (float)size / (float)kUnits, juce::Image::ARGB);
    // Fine detail only where it is more than a blur of a pixel or two.
    const bool detailed = size >= 48;

    tile (canvas, detailed);
    const juce::Rectangle<float> cassette (30.0f, 65.0f, 196.0f, 126.0f);
    shell (canvas, cassette);
    label (canvas, cassette, size >= 128);
    window (canvas, cassette, detailed);
    return canvas.image;
}

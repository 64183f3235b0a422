#include "VeltoVu.h"

#include <cmath>

namespace
{
const juce::Colour kFaceColour{0xfff2f0e3};
const juce::Colour kRed{0xffc21f12};

// The scale swings 30 degrees either side of straight up from a pivot just below the face. Its
// radius follows the width, so that the end numbers stay on the face: their centres lie 0.35·W
// either side of the middle, on the arc 0.2·H outside the scale.
constexpr float kHalfSweepDegrees = 30.0f;

struct Geometry
{
    explicit Geometry (const juce::Component& meter)
        : w ((float)meter.getWidth()), h ((float)meter.getHeight()),
          numberRadius (0.35f * w / std::sin (juce::degreesToRadians (kHalfSweepDegrees))),
          radius (numberRadius - 0.2f * h), pivot (0.5f * w, numberRadius + 0.15f * h)
    {
    }

    // Position t on the scale, 0 to 1, at distance r from the pivot; angles run clockwise from up.
    juce::Point<float> at (float r, float t) const noexcept
    {
        const auto phi = juce::degreesToRadians (kHalfSweepDegrees * (2.0f * t - 1.0f));
        return pivot + juce::Point<float> (std::sin (phi), -std::cos (phi)) * r;
    }

    float needleLength() const noexcept { return radius + 0.07f * h; }

    float w, h, numberRadius, radius;
    juce::Point<float> pivot;
};

float needleWidth (const Geometry& geometry) noexcept
{
    return std::max (0.028f * geometry.w, 2.0f);
}

// Silence, NaN and an absent source all read as -32 dB, which pins the target to the left stop.
float targetPosition (const std::function<float()>& source) noexcept
{
    const auto x = source ? source() : 0.0f;
    const auto decibels = (source && x > 0.0f) ? std::max (20.0f * std::log10 (x), -60.0f) + 28.0f : -32.0f;
    return juce::jlimit (0.0f, 1.0f, decibels / 30.0f);
}
} // namespace

VeltoVu::VeltoVu (std::function<float()> levelSource, std::function<std::uint32_t()> blockCounter)
    : source (std::move (levelSource)), blocks (std::move (blockCounter))
{
    if (blocks)
        lastBlockCount = blocks();
}

void VeltoVu::setLabel (juce::String newLabel)
{
    label = std::move (newLabel);
    layers = {};
    repaint();
}

void VeltoVu::setFont (juce::Font newFont)
{
    font = std::move (newFont);
    hasFont = true;
    layers = {};
}

bool VeltoVu::audioHasStopped()
{
    if (!blocks)
        return false;

    const auto count = blocks();
    if (count != lastBlockCount)
    {
        lastBlockCount = count;
        ticksWithoutBlock = 0;
        return false;
    }

    ticksWithoutBlock = std::min (ticksWithoutBlock + 1, idleTicksBeforeRest);
    return ticksWithoutBlock >= idleTicksBeforeRest;
}

void VeltoVu::tick()
{
    const auto target = audioHasStopped() ? 0.0f : targetPosition (source);
    // A quick attack and a slow return, like a mechanical needle.
    const auto k = target > level ? 0.45f : 0.18f;
    level += (target - level) * k;

    // Only a needle that has moved by a visible fraction of a pixel at its tip is repainted.
    const Geometry geometry (*this);
    const auto tipTravel = geometry.needleLength() * juce::degreesToRadians (2.0f * kHalfSweepDegrees);
    if (std::abs (level - shownLevel) * tipTravel >= 0.05f)
    {
        repaint (needleArea (shownLevel).getUnion (needleArea (level)));
        shownLevel = level;
    }
}

// The needle's bounds with a pixel to spare for its smoothed edges, within the meter.
juce::Rectangle<int> VeltoVu::needleArea (float position) const
{
    const Geometry geometry (*this);
    const auto t = position < 0.0f ? 0.0f : std::min (position, 1.0f);
    const auto halfWidth = 0.5f * needleWidth (geometry);
    return juce::Rectangle<float> (geometry.pivot, geometry.at (geometry.needleLength(), t))
        .expanded (halfWidth + 1.0f)
        .getSmallestIntegerContainer()
        .getIntersection (getLocalBounds());
}

juce::Font VeltoVu::textFont (float height, bool boldFallback) const
{
    if (hasFont)
        return font.withHeight (height);

    return juce::Font (juce::FontOptions (height, boldFallback ? juce::Font::bold : juce::Font::plain));
}

void VeltoVu::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (!onPixelGrid (scale))
    {
        paintDial (g);
        paintInsideBezel (g, [this] (juce::Graphics& inside) { paintNeedle (inside); });
        paintGlass (g);
        return;
    }

    // Everything but the needle is copied from the layers, pixel for pixel.
    updateLayers (scale);
    const juce::Graphics::ScopedSaveState copies (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    const auto toLogical = juce::AffineTransform::scale (1.0f / scale);
    g.drawImageTransformed (layers.dial, toLogical);
    paintInsideBezel (g, [this] (juce::Graphics& inside) { paintNeedle (inside); });
    g.drawImageTransformed (layers.glass, toLogical);
}

// The needle reaches below the face; the bezel hides what lies beyond it.
void VeltoVu::paintInsideBezel (juce::Graphics& g, const std::function<void (juce::Graphics&)>& paintPart) const
{
    const auto bounds = getLocalBounds().toFloat();
    const juce::Graphics::ScopedSaveState insideBezel (g);
    juce::Path face;
    face.addRoundedRectangle (bounds.reduced (2.0f), 0.1f * bounds.getHeight());
    g.reduceClipRegion (face);
    paintPart (g);
}

// The face and its scale, under the needle.
void VeltoVu::paintDial (juce::Graphics& g) const
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (kFaceColour);
    g.fillRoundedRectangle (bounds.reduced (1.0f), 0.1f * bounds.getHeight());
    paintInsideBezel (g, [this] (juce::Graphics& inside) { paintScale (inside); });
}

// The printed caption, which lies over the needle so that it always reads, and the bezel.
void VeltoVu::paintGlass (juce::Graphics& g) const
{
    const auto bounds = getLocalBounds().toFloat();
    paintInsideBezel (g, [this] (juce::Graphics& inside) { paintCaption (inside); });
    g.setColour (juce::Colour (0xbf000000));
    g.drawRoundedRectangle (bounds.reduced (2.0f), 0.1f * bounds.getHeight(),
                            std::max (0.012f * bounds.getWidth(), 1.5f));
}

// Whether the meter's corner lies on a device pixel of the window (or image) painted into, so that
// layers drawn at the device's pixel size line up with it. A meter scaled onto half pixels is
// painted afresh instead.
bool VeltoVu::onPixelGrid (float scale) const
{
    const auto* top = getTopLevelComponent();
    const auto origin = top->getLocalPoint (this, juce::Point<float>());
    const auto unit = top->getLocalPoint (this, juce::Point<float> (1.0f, 0.0f)) - origin;
    if (std::abs (unit.y) > 1.0e-4f || unit.x <= 0.0f)
        return false;

    const auto device = origin * (scale / unit.x);
    const auto whole = [] (float v) { return std::abs (v - std::round (v)) < 1.0e-3f; };
    return whole (device.x) && whole (device.y);
}

void VeltoVu::updateLayers (float scale)
{
    if (layers.dial.isValid() && layers.scale == scale && layers.size == getLocalBounds())
        return;

    // Rounded up, so that a meter whose edge lies inside a device pixel keeps that pixel's edge.
    const auto width = std::max (1, (int)std::ceil ((float)getWidth() * scale - 1.0e-3f));
    const auto height = std::max (1, (int)std::ceil ((float)getHeight() * scale - 1.0e-3f));
    const auto draw = [&] (const std::function<void (juce::Graphics&)>& paintLayer)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintLayer (g);
        return image;
    };
    layers.dial = draw ([this] (juce::Graphics& g) { paintDial (g); });
    layers.glass = draw ([this] (juce::Graphics& g) { paintGlass (g); });
    layers.scale = scale;
    layers.size = getLocalBounds();
}

void VeltoVu::paintScale (juce::Graphics& g) const
{
    const Geometry geometry (*this);
    const auto w = geometry.w;
    const auto h = geometry.h;
    const auto radius = geometry.radius;

    juce::Path redZone;
    for (int i = 0; i <= 12; ++i)
    {
        const auto point = geometry.at (radius + 0.1f * h, 0.78f + 0.22f * (float)i / 12.0f);
        if (i == 0)
            redZone.startNewSubPath (point);
        else
            redZone.lineTo (point);
    }

    g.setColour (kRed);
    g.strokePath (redZone, juce::PathStrokeType (std::max (0.045f * h, 2.0f), juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));

    for (int i = 0; i <= 6; ++i)
    {
        const auto t = (float)i / 6.0f;
        g.setColour (i < 5 ? juce::Colour (0xb8000000) : kRed);
        g.drawLine ({geometry.at (radius, t), geometry.at (radius + 0.09f * h, t)}, std::max (0.014f * w, 1.6f));
    }

    struct Mark
    {
        const char* text;
        float t;
    };

    g.setColour (juce::Colour (0xff4a443a));
    g.setFont (textFont (0.15f * h, false));
    for (const auto& mark : {Mark{"-20", 0.0f}, Mark{"0", 0.78f}, Mark{"+3", 1.0f}})
    {
        const auto box = juce::Rectangle<float> (0.24f * w, 0.2f * h).withCentre (geometry.at (geometry.numberRadius, mark.t));
        g.drawText (mark.text, box, juce::Justification::centred, false);
    }
}

void VeltoVu::paintNeedle (juce::Graphics& g) const
{
    const Geometry geometry (*this);
    const auto t = shownLevel < 0.0f ? 0.0f : std::min (shownLevel, 1.0f);

    g.setColour (juce::Colour (0xe6000000));
    g.drawLine ({geometry.pivot, geometry.at (geometry.needleLength(), t)}, needleWidth (geometry));
}

void VeltoVu::paintCaption (juce::Graphics& g) const
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();

    g.setFont (textFont (0.18f * h, true));
    g.setColour (juce::Colour (0xff6a6358));
    g.drawText ("VU", juce::Rectangle<float> (0.14f * w, 0.66f * h, 0.34f * w, 0.2f * h),
                juce::Justification::centredRight, true);

    if (label.isEmpty())
        return;

    g.setColour (juce::Colour (0xff8a8172));
    g.drawText (label, juce::Rectangle<float> (0.54f * w, 0.66f * h, 0.34f * w, 0.2f * h),
                juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0x80000000));
    g.drawLine (0.5f * w, 0.66f * h, 0.5f * w, 0.86f * h, 1.2f);
}

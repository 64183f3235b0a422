#include "VeltoVu.h"

#include <cmath>

namespace
{
const juce::Colour kFaceColour{0xfff2f0e3};
const juce::Colour kRed{0xffc21f12};

// The arc spans 76 degrees, centred on straight up; t is the position on the scale, 0 to 1.
float scaleAngle (float t) noexcept
{
    return juce::degreesToRadians (-38.0f + 76.0f * t);
}

juce::Point<float> scalePoint (juce::Point<float> pivot, float radius, float t) noexcept
{
    const auto phi = scaleAngle (t);
    return pivot + juce::Point<float> (std::sin (phi), -std::cos (phi)) * radius;
}

// Silence, NaN and an absent source all read as -32 dB, which pins the target to the left stop.
float targetPosition (const std::function<float()>& source) noexcept
{
    const auto x = source ? source() : 0.0f;
    const auto decibels = (source && x > 0.0f) ? std::max (20.0f * std::log10 (x), -60.0f) + 28.0f : -32.0f;
    return juce::jlimit (0.0f, 1.0f, decibels / 30.0f);
}
} // namespace

VeltoVu::VeltoVu (std::function<float()> levelSource) : source (std::move (levelSource))
{
    startTimer (33);
}

void VeltoVu::setLabel (juce::String newLabel)
{
    label = std::move (newLabel);
    repaint();
}

void VeltoVu::setFont (juce::Font newFont)
{
    font = std::move (newFont);
    hasFont = true;
}

void VeltoVu::timerCallback()
{
    const auto target = targetPosition (source);
    // A quick attack and a slow return, like a mechanical needle.
    const auto k = target > level ? 0.45f : 0.18f;
    level += (target - level) * k;
    repaint();
}

juce::Font VeltoVu::textFont (float height, bool boldFallback) const
{
    if (hasFont)
        return font.withHeight (height);

    return juce::Font (juce::FontOptions (height, boldFallback ? juce::Font::bold : juce::Font::plain));
}

void VeltoVu::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto h = bounds.getHeight();
    const auto w = bounds.getWidth();
    const auto corner = 0.1f * h;

    g.setColour (kFaceColour);
    g.fillRoundedRectangle (bounds.reduced (1.0f), corner);

    {
        // The scale arcs and the needle reach past the face; the bezel hides what lies beyond it,
        // and the printed face lies under the needle as on a real meter.
        const juce::Graphics::ScopedSaveState insideBezel (g);
        juce::Path face;
        face.addRoundedRectangle (bounds.reduced (2.0f), corner);
        g.reduceClipRegion (face);

        paintScale (g);
        paintCaption (g);
        paintNeedle (g);
    }

    g.setColour (juce::Colour (0xbf000000));
    g.drawRoundedRectangle (bounds.reduced (2.0f), corner, std::max (0.012f * w, 1.5f));
}

void VeltoVu::paintScale (juce::Graphics& g) const
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();
    const juce::Point<float> pivot{0.5f * w, 1.55f * h};
    const auto radius = 1.25f * h;

    juce::Path redZone;
    for (int i = 0; i <= 12; ++i)
    {
        const auto point = scalePoint (pivot, radius + 0.1f * h, 0.78f + 0.22f * (float)i / 12.0f);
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
        g.drawLine ({scalePoint (pivot, radius, t), scalePoint (pivot, radius + 0.09f * h, t)},
                    std::max (0.014f * w, 1.6f));
    }

    struct Mark
    {
        const char* text;
        float t;
    };

    g.setColour (juce::Colour (0xff4a443a));
    g.setFont (textFont (0.12f * h, false));
    for (const auto& mark : {Mark{"-20", 0.0f}, Mark{"0", 0.78f}, Mark{"+3", 1.0f}})
    {
        const auto box =
            juce::Rectangle<float> (0.24f * w, 0.16f * h).withCentre (scalePoint (pivot, radius + 0.2f * h, mark.t));
        g.drawText (mark.text, box, juce::Justification::centred, false);
    }
}

void VeltoVu::paintNeedle (juce::Graphics& g) const
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();
    const juce::Point<float> pivot{0.5f * w, 1.55f * h};
    const auto t = level < 0.0f ? 0.0f : std::min (level, 1.0f);

    g.setColour (juce::Colour (0xe6000000));
    g.drawLine ({pivot, scalePoint (pivot, 1.25f * h + 0.07f * h, t)}, std::max (0.028f * w, 2.0f));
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

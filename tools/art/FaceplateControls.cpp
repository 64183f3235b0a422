#include "FaceplateLayout.h"
#include "FaceplateParts.h"

#include "kit/BxFonts.h"

#include <cmath>

namespace FaceParts
{
namespace
{
// The knobs turn 270 degrees, from seven-thirty to four-thirty.
constexpr float kSweepStart = -0.75f * juce::MathConstants<float>::pi;
constexpr float kSweepEnd = 0.75f * juce::MathConstants<float>::pi;

juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * radius;
}

// Bebas Neue's heavy capitals stay legible when the editor shows the artwork at a third of its size.
juce::Font caption (float height, float kerning)
{
    return juce::Font (juce::FontOptions (Fonts::bebasTypeface()).withHeight (height * 1.15f))
        .withExtraKerningFactor (kerning);
}

// A machined aluminium skirt: a cone whose brushing throws light in two opposite sectors.
void skirt (ArtCanvas& canvas, juce::Point<float> centre, float outer, float inner)
{
    auto& g = canvas.g;
    constexpr int sectors = 240;
    for (int i = 0; i < sectors; ++i)
    {
        const float a0 = juce::MathConstants<float>::twoPi * (float)i / (float)sectors;
        const float a1 = juce::MathConstants<float>::twoPi * (float)(i + 1) / (float)sectors;
        const float mid = 0.5f * (a0 + a1);
        const float light = 0.45f + 0.3f * std::cos (2.0f * (mid + 0.5f)) + 0.08f * std::cos (6.0f * mid);
        juce::Path wedge;
        wedge.addPieSegment (juce::Rectangle<float> (outer * 2.0f, outer * 2.0f).withCentre (centre), a0, a1 + 0.004f,
                             inner / outer);
        g.setColour (juce::Colour::greyLevel (juce::jlimit (0.0f, 1.0f, light))
                         .withMultipliedSaturation (0.0f)
                         .interpolatedWith (juce::Colour (0xffd9c7a8), 0.15f));
        g.fillPath (wedge);
    }
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawEllipse (juce::Rectangle<float> (outer * 2.0f, outer * 2.0f).withCentre (centre), 0.8f);
}

void knobSeat (ArtCanvas& canvas, juce::Rectangle<float> knob, bool small, const juce::String& minLabel,
               const juce::String& maxLabel)
{
    auto& g = canvas.g;
    const auto centre = knob.getCentre();
    // The editor's knob cap fills its box less two pixels at the 750-pixel window size.
    const float cap = knob.getWidth() * 0.5f - 2.7f;
    const float seat = cap + (small ? 4.5f : 6.0f);

    juce::Path well;
    well.addEllipse (juce::Rectangle<float> (seat * 2.0f, seat * 2.0f).withCentre (centre));
    g.setColour (juce::Colour (0xff0d0a08));
    g.fillPath (well);
    ArtPaint::innerShadow (canvas, well, juce::Colours::black, 3.0f, {0.0f, 2.5f});
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.strokePath (well, juce::PathStrokeType (0.8f), juce::AffineTransform::translation (0.0f, 0.8f));

    skirt (canvas, centre, cap + (small ? 2.5f : 3.5f), cap - 4.0f);

    // Scale: eleven ticks, the ends and the middle longer.
    const float tickIn = seat + 3.5f;
    const float tickOut = tickIn + (small ? 4.5f : 6.0f);
    for (int i = 0; i <= 10; ++i)
    {
        const float a = kSweepStart + (kSweepEnd - kSweepStart) * (float)i / 10.0f;
        const bool major = i == 0 || i == 5 || i == 10;
        const float outer = major ? tickOut + (small ? 1.5f : 2.5f) : tickOut;
        g.setColour (FaceInk::cream.withAlpha (major ? 0.9f : 0.6f));
        g.drawLine ({polar (centre, tickIn, a), polar (centre, outer, a)}, major ? 1.6f : 1.1f);
    }

    if (minLabel.isNotEmpty())
    {
        const float r = tickOut + 13.0f;
        ArtPaint::print (canvas, minLabel,
                         juce::Rectangle<float> (36.0f, 16.0f).withCentre (polar (centre, r, kSweepStart)),
                         caption (14.5f, 0.08f), FaceInk::dim);
        ArtPaint::print (canvas, maxLabel,
                         juce::Rectangle<float> (36.0f, 16.0f).withCentre (polar (centre, r, kSweepEnd)),
                         caption (14.5f, 0.08f), FaceInk::dim);
    }
}

void meterWindow (ArtCanvas& canvas, juce::Rectangle<float> face)
{
    auto& g = canvas.g;
    const auto bezel = face.expanded (10.0f);
    juce::Path bezelPath;
    bezelPath.addRoundedRectangle (bezel, 17.0f);
    ArtPaint::shadow (canvas, bezelPath, juce::Colours::black.withAlpha (0.65f), 6.0f, {0.0f, 4.0f});

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3c3129), 0.0f, bezel.getY(), juce::Colour (0xff15100c),
                                             0.0f, bezel.getBottom(), false));
    g.fillPath (bezelPath);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.28f), 0.0f, bezel.getY(),
                                             juce::Colours::white.withAlpha (0.02f), 0.0f, bezel.getBottom(), false));
    g.strokePath (bezelPath, juce::PathStrokeType (1.2f));

    // The window is cut through to the dark behind; the cream face sits inside its edge, where the
    // meter component, which paints its own face and rim, covers it whole. So the art shows no
    // second ring around the meter's own.
    juce::Path openingPath;
    openingPath.addRoundedRectangle (face, face.getHeight() * 0.1f);
    g.setColour (FaceInk::hole);
    g.fillPath (openingPath);

    juce::Path facePath;
    facePath.addRoundedRectangle (face.reduced (2.0f), face.getHeight() * 0.1f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff5f2e6), 0.0f, face.getY(), juce::Colour (0xffe9e3cf),
                                             0.0f, face.getBottom(), false));
    g.fillPath (facePath);
    ArtPaint::innerShadow (canvas, facePath, juce::Colours::black.withAlpha (0.45f), 5.0f, {0.0f, 3.0f});
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.strokePath (facePath, juce::PathStrokeType (1.2f));

    for (const auto corner : {bezel.getTopLeft(), bezel.getTopRight(), bezel.getBottomLeft(), bezel.getBottomRight()})
        ArtPaint::screw (canvas,
                         corner + (bezel.getCentre() - corner) /
                                      std::hypot (bezel.getCentre().x - corner.x, bezel.getCentre().y - corner.y) *
                                      7.5f,
                         2.6f, 0.6f);
}
} // namespace

void meterWindows (ArtCanvas& canvas)
{
    meterWindow (canvas, FaceLayout::vuIn);
    meterWindow (canvas, FaceLayout::vuOut);
}

void knobSeats (ArtCanvas& canvas)
{
    knobSeat (canvas, FaceLayout::driveKnob, true, {}, {});
    knobSeat (canvas, FaceLayout::wobbleKnob, false, "0", "10");
    knobSeat (canvas, FaceLayout::wearKnob, false, "0", "10");
    knobSeat (canvas, FaceLayout::mixKnob, false, "DRY", "WET");
}

void tapeSelector (ArtCanvas& canvas)
{
    auto& g = canvas.g;
    const auto tray = FaceLayout::tapeStrip.expanded (5.0f, 4.0f);
    juce::Path trayPath;
    trayPath.addRoundedRectangle (tray, 8.0f);
    g.setColour (juce::Colour (0xff0d0a08));
    g.fillPath (trayPath);
    ArtPaint::innerShadow (canvas, trayPath, juce::Colours::black, 3.0f, {0.0f, 2.5f});
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.strokePath (trayPath, juce::PathStrokeType (0.8f), juce::AffineTransform::translation (0.0f, 0.8f));
}

void lamp (ArtCanvas& canvas)
{
    auto& g = canvas.g;
    const auto centre = FaceLayout::lamp;
    const auto disc = [centre] (float r) { return juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (centre); };

    // Light spilling onto the panel around the lens.
    juce::ColourGradient halo (juce::Colour (0x60ff5a2a), centre.x, centre.y, juce::Colour (0x00ff5a2a),
                               centre.x + 30.0f, centre.y, true);
    halo.addColour (0.35, juce::Colour (0x28ff5a2a));
    g.setGradientFill (halo);
    g.fillEllipse (disc (30.0f));

    juce::Path bezel;
    bezel.addEllipse (disc (10.5f));
    ArtPaint::shadow (canvas, bezel, juce::Colours::black.withAlpha (0.7f), 3.0f, {0.0f, 2.0f});
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe9e3da), centre.x, centre.y - 10.5f,
                                             juce::Colour (0xff4b453f), centre.x, centre.y + 10.5f, false));
    g.fillPath (bezel);

    juce::ColourGradient lens (juce::Colour (0xfffff1c9), centre.x - 1.5f, centre.y - 1.5f, juce::Colour (0xff8c1a0e),
                               centre.x + 7.5f, centre.y + 7.5f, true);
    lens.addColour (0.3, juce::Colour (0xffff9a4a));
    lens.addColour (0.65, juce::Colour (0xffe53935));
    g.setGradientFill (lens);
    g.fillEllipse (disc (7.5f));
    g.setColour (juce::Colours::white.withAlpha (0.55f));
    g.fillEllipse (juce::Rectangle<float> (5.0f, 2.6f).withCentre (centre.translated (-2.0f, -4.0f)));
}

void legends (ArtCanvas& canvas)
{
    const auto under = [] (juce::Rectangle<float> knob, float gap)
    { return juce::Rectangle<float> (knob.getCentreX() - 60.0f, knob.getBottom() + gap, 120.0f, 18.0f); };

    ArtPaint::print (canvas, "WOBBLE", under (FaceLayout::wobbleKnob, 8.0f), caption (17.0f, 0.22f), FaceInk::cream);
    ArtPaint::print (canvas, "WEAR", under (FaceLayout::wearKnob, 8.0f), caption (17.0f, 0.22f), FaceInk::cream);
    ArtPaint::print (canvas, "MIX", under (FaceLayout::mixKnob, 8.0f), caption (17.0f, 0.22f), FaceInk::cream);
    // Beside its knob rather than under it, so that it does not run into the tape selector's caption.
    const auto drive = FaceLayout::driveKnob;
    ArtPaint::print (canvas, "DRIVE", {drive.getRight() + 14.0f, drive.getCentreY() - 9.0f, 80.0f, 18.0f},
                     caption (16.0f, 0.18f), FaceInk::cream, juce::Justification::centredLeft);

    const auto strip = FaceLayout::tapeStrip;
    ArtPaint::print (canvas, "TAPE TYPE",
                     juce::Rectangle<float> (strip.getX(), strip.getY() - 23.0f, strip.getWidth(), 16.0f),
                     caption (15.5f, 0.2f), FaceInk::cream);

    ArtPaint::print (canvas, "POWER",
                     juce::Rectangle<float> (FaceLayout::lamp.x - 88.0f, FaceLayout::lamp.y - 8.0f, 70.0f, 16.0f),
                     caption (14.5f, 0.16f), FaceInk::dim, juce::Justification::centredRight);

    ArtPaint::print (canvas, "INPUT", FaceLayout::vuIn.withY (FaceLayout::vuIn.getY() - 34.0f).withHeight (16.0f),
                     caption (15.0f, 0.25f), FaceInk::cream.withAlpha (0.75f));
    ArtPaint::print (canvas, "OUTPUT", FaceLayout::vuOut.withY (FaceLayout::vuOut.getY() - 34.0f).withHeight (16.0f),
                     caption (15.0f, 0.25f), FaceInk::cream.withAlpha (0.75f));

    // Maker's mark top left, model top right, a line of small print under the cassette.
    ArtPaint::print (canvas, "Brindle", {72.0f, 38.0f, 200.0f, 30.0f}, Fonts::righteous (26.0f), FaceInk::accent,
                     juce::Justification::centredLeft);
    ArtPaint::print (canvas, "AUDIO  WORKSHOP", {73.0f, 66.0f, 220.0f, 16.0f}, caption (15.0f, 0.16f), FaceInk::dim,
                     juce::Justification::centredLeft);

    const juce::Rectangle<float> model{728.0f, 36.0f, 200.0f, 30.0f};
    ArtPaint::print (canvas, "VELTO", model,
                     juce::FontOptions (Fonts::bebasTypeface()).withHeight (30.0f).withKerningFactor (0.06f),
                     FaceInk::cream, juce::Justification::centredRight);
    ArtPaint::print (canvas, "STEREO  CASSETTE  DECK", model.withY (66.0f).withHeight (16.0f), caption (15.0f, 0.16f),
                     FaceInk::dim, juce::Justification::centredRight);

    const auto window = FaceLayout::cassetteWindow;
    ArtPaint::print (canvas, juce::String::fromUTF8 ("3 HEAD  \xc2\xb7  DUAL CAPSTAN  \xc2\xb7  1 7/8 IPS"),
                     juce::Rectangle<float> (window.getX(), window.getBottom() + 13.0f, window.getWidth(), 16.0f),
                     caption (15.0f, 0.18f), FaceInk::dim);
}

void namePlate (ArtCanvas& canvas)
{
    auto& g = canvas.g;
    const auto plate = FaceLayout::logo;
    // The editor paints its own name patch over this corner; the shadow around it stays and
    // seats that patch in the panel.
    juce::Path platePath;
    platePath.addRectangle (plate);
    ArtPaint::shadow (canvas, platePath, juce::Colours::black.withAlpha (0.7f), 5.0f, {-1.0f, 3.0f});
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b211a), plate.getX(), plate.getY(),
                                             juce::Colour (0xff17110c), plate.getRight(), plate.getBottom(), false));
    g.fillRect (plate);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawLine (plate.getX(), plate.getY(), plate.getX(), plate.getBottom(), 1.0f);
    g.drawLine (plate.getX(), plate.getBottom(), plate.getRight(), plate.getBottom(), 1.0f);

    g.setColour (juce::Colour (0xebf2e8d5));
    g.setFont (Fonts::engraved (42.0f));
    const auto text = plate.reduced (kLogoTextInset, 0.0f);
    g.drawText ("Velto", text.withY (486.0f).withHeight (50.0f), juce::Justification::centredRight, false);
    g.setColour (juce::Colour (0xe6b08a5a));
    g.setFont (Fonts::engraved (kLogoSubtitleHeight).withExtraKerningFactor (kLogoSubtitleKerning));
    g.drawText ("CASSETTE  EMULATOR", text.withY (548.0f).withHeight (22.0f), juce::Justification::centredRight,
                false);
}
} // namespace FaceParts

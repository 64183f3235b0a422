/*
 * Draws the cassette seen through its bezel window on the faceplate. cassetteWindow is the entry
 * point: it paints the frame and well, clips to the well, then lays down shell, label and window
 * in that order, each over the last. The well's inner shadow and the glass sheen follow, and the
 * clip is restored before the final highlight and outline. Positions inside the cassette are
 * fractions of its FaceLayout rectangle, turned into points and boxes by at and part. All sizes
 * are units of the canvas's scaled context.
 */
#include "FaceplateLayout.h"
#include "FaceplateParts.h"

#include "kit/BxFonts.h"

namespace FaceParts
{
namespace
{
// Proportions of a compact cassette, as fractions of its width and height.
constexpr float kHubSpread = 0.213f;
// Hub centres sit at 0.5 plus or minus kHubSpread of the width and at kHubY of the height. window
// uses them for both the tape packs and the hubs, so each pair stays concentric.
constexpr float kHubY = 0.485f;

juce::Point<float> at (juce::Rectangle<float> box, float fx, float fy)
{
    return box.getRelativePoint (fx, fy);
}

juce::Rectangle<float> part (juce::Rectangle<float> box, float fx, float fy, float fw, float fh)
{
    // Fractions of box: (0.2, 0.4, 0.6, 0.2) of a 300 by 200 box at the origin gives x 60, y 80,
    // 180 by 40.
    return box.getProportion (juce::Rectangle<float> (fx, fy, fw, fh));
}

void shell (ArtCanvas& canvas, juce::Rectangle<float> box)
{
    auto& g = canvas.g;
    juce::Path body;
    body.addRoundedRectangle (box, 7.0f);
    // The drop shadow goes down before the body, so the body covers its inner part.
    ArtPaint::shadow (canvas, body, juce::Colours::black.withAlpha (0.85f), 8.0f, {0.0f, 6.0f});

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2725), box.getX(), box.getY(),
                                             juce::Colour (0xff121110), box.getX(), box.getBottom(), false));
    g.fillPath (body);
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.strokePath (body, juce::PathStrokeType (0.9f));

    // The moulded head-access ramp along the bottom edge.
    const float top = box.getY() + box.getHeight() * 0.76f;
    juce::Path ramp;
    ramp.startNewSubPath (at (box, 0.21f, 0.76f));
    ramp.lineTo (at (box, 0.79f, 0.76f));
    // The trapezoid widens toward the bottom, from 0.21..0.79 of the width to 0.17..0.83.
    ramp.lineTo (at (box, 0.83f, 1.0f));
    ramp.lineTo (at (box, 0.17f, 1.0f));
    ramp.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff302c29), 0.0f, top, juce::Colour (0xff1a1816), 0.0f,
                                             box.getBottom(), false));
    g.fillPath (ramp);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.strokePath (ramp, juce::PathStrokeType (0.7f));

    for (const float fx : {0.31f, 0.69f})
    {
        const auto hole = juce::Rectangle<float> (9.0f, 9.0f).withCentre (at (box, fx, 0.9f));
        g.setColour (juce::Colour (0xff060505));
        g.fillEllipse (hole);
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        // A faint ring 0.6 units lower gives each hole a lit lower rim.
        g.drawEllipse (hole.translated (0.0f, 0.6f), 0.6f);
    }
    for (const float fx : {0.41f, 0.59f})
    {
        g.setColour (juce::Colour (0xff060505));
        g.fillRoundedRectangle (juce::Rectangle<float> (8.0f, 7.0f).withCentre (at (box, fx, 0.885f)), 1.0f);
    }
    // Felt pressure pad behind the centre opening.
    g.setColour (juce::Colour (0xff060505));
    g.fillRoundedRectangle (juce::Rectangle<float> (22.0f, 10.0f).withCentre (at (box, 0.5f, 0.9f)), 1.5f);
    g.setColour (juce::Colour (0xff8a7a63));
    // The strip is drawn after the dark pad opening and inside it, so this order matters.
    g.fillRect (juce::Rectangle<float> (10.0f, 3.0f).withCentre (at (box, 0.5f, 0.915f)));

    // Four corner screws, inset by 3.5% of the width and 7% of the height, all at the same slot
    // angle.
    for (const auto p :
         {at (box, 0.035f, 0.07f), at (box, 0.965f, 0.07f), at (box, 0.035f, 0.93f), at (box, 0.965f, 0.93f)})
        ArtPaint::screw (canvas, p, 3.6f, 0.5f);
}

void tapePack (ArtCanvas& canvas, juce::Point<float> centre, float radius)
{
    auto& g = canvas.g;
    const auto disc = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    // The final true makes the gradient radial, running from the centre to the rim.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a2d1a), centre.x, centre.y, juce::Colour (0xff26150b),
                                             centre.x + radius, centre.y, true));
    g.fillEllipse (disc);

    // Wound layers catch the light as faint rings.
    for (float r = radius * 0.45f; r < radius; r += 2.1f)
    {
        // Rings start at 45% of the radius and step every 2.1 units, so their count grows with the
        // pack: radius 30 gives 8 rings.
        g.setColour (juce::Colours::white.withAlpha (0.035f));
        g.drawEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (centre), 0.5f);
    }
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (disc, 0.8f);
}

void hub (ArtCanvas& canvas, juce::Point<float> centre, float radius, float turn)
{
    auto& g = canvas.g;
    const auto disc = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff4efe4), disc.getX(), disc.getY(),
                                             juce::Colour (0xffb5ab9a), disc.getRight(), disc.getBottom(), false));
    g.fillEllipse (disc);
    g.setColour (juce::Colour (0xff141110));
    // The dark spindle hole has 0.7 of the radius, leaving a light ring 0.3 radii wide.
    g.fillEllipse (disc.reduced (radius * 0.3f));

    // Six drive teeth reaching into the spindle hole.
    g.setColour (juce::Colour (0xffe2dbcd));
    for (int i = 0; i < 6; ++i)
    {
        // Six teeth 60 degrees apart, all turned by `turn`.
        const float a = turn + juce::MathConstants<float>::twoPi * (float)i / 6.0f;
        juce::Path tooth;
        // The tooth spans -0.72 to -0.42 radii on y, so it starts just outside the hole's 0.7
        // radius and reaches inward. Rotating about the origin before moving to centre places each
        // tooth on the ring.
        tooth.addRoundedRectangle (-1.3f, -radius * 0.72f, 2.6f, radius * 0.3f, 0.8f);
        g.fillPath (tooth, juce::AffineTransform::rotation (a).translated (centre));
    }
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawEllipse (disc, 0.7f);
}

void label (ArtCanvas& canvas, juce::Rectangle<float> box)
{
    auto& g = canvas.g;
    const auto paper = part (box, 0.07f, 0.055f, 0.86f, 0.66f);
    juce::Path paperPath;
    paperPath.addRoundedRectangle (paper, 3.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff3ead6), paper.getX(), paper.getY(),
                                             juce::Colour (0xffe0d3b8), paper.getRight(), paper.getBottom(), false));
    g.fillPath (paperPath);

    // Three retro stripes run behind the window.
    const juce::Colour stripes[] = {juce::Colour (0xffe8973a), juce::Colour (0xffc0562a), juce::Colour (0xff6b3f1f)};
    for (int i = 0; i < 3; ++i)
    {
        // Bands at 50%, 60% and 70% of the paper's height, each 10% tall, stack into one block
        // from 50% to 80%.
        const auto band =
            juce::Rectangle<float> (paper.getX(), paper.getY() + paper.getHeight() * (0.5f + 0.1f * (float)i),
                                    paper.getWidth(), paper.getHeight() * 0.1f);
        g.setColour (stripes[i]);
        g.fillRect (band);
    }

    const auto title = part (box, 0.1f, 0.08f, 0.8f, 0.17f);
    g.setColour (juce::Colour (0xff2c2016));
    g.setFont (Fonts::righteous (30.0f));
    // Trimmed by 26 units to clear the badge, which spans about 0.5 to 19.5 units from the title
    // box's left edge.
    g.drawText ("Velto", title.withTrimmedLeft (26.0f), juce::Justification::centredLeft, false);

    // Side A badge.
    const auto side = juce::Rectangle<float> (19.0f, 19.0f).withCentre ({title.getX() + 10.0f, title.getCentreY()});
    g.setColour (juce::Colour (0xff2c2016));
    g.fillRoundedRectangle (side, 3.0f);
    g.setColour (juce::Colour (0xfff3ead6));
    g.setFont (juce::FontOptions (Fonts::bebasTypeface()).withHeight (18.0f));
    g.drawText ("A", side.translated (0.0f, 0.8f), juce::Justification::centred, false);

    g.setColour (juce::Colour (0xff2c2016));
    g.setFont (juce::FontOptions (Fonts::bebasTypeface()).withHeight (27.0f));
    // The same title box aligned right, so both texts are centred on one row.
    g.drawText ("C-60", title, juce::Justification::centredRight, false);

    // The tape-type line and the handwritten title are the editor's: they follow the controls.
    // Ruled line for the handwritten title.
    g.setColour (juce::Colour (0x55554433));
    // At 37% of the cassette's height, inside the paper, which spans 5.5% to 71.5%.
    g.drawLine (juce::Line<float> (at (box, 0.1f, 0.37f), at (box, 0.9f, 0.37f)), 0.6f);

    g.setColour (juce::Colours::black.withAlpha (0.25f));
    // The outline comes last, so it sits over the stripes' ends.
    g.strokePath (paperPath, juce::PathStrokeType (0.6f));
}

void window (ArtCanvas& canvas, juce::Rectangle<float> box)
{
    auto& g = canvas.g;
    const auto opening = part (box, 0.2f, 0.4f, 0.6f, 0.2f);
    juce::Path openingPath;
    // A corner radius of half the height makes the ends fully round.
    openingPath.addRoundedRectangle (opening, opening.getHeight() * 0.5f);

    g.saveState();
    // Everything up to restoreState is clipped to the opening, so the tape packs are cut off at
    // its edges.
    g.reduceClipRegion (openingPath);
    g.setColour (juce::Colour (0xff0e0c0b));
    g.fillRect (opening);

    const auto leftHub = at (box, 0.5f - kHubSpread, kHubY);
    const auto rightHub = at (box, 0.5f + kHubSpread, kHubY);
    const float width = box.getWidth();
    tapePack (canvas, leftHub, width * 0.15f);
    // The left pack is drawn larger than the right; the hubs are the same size but turned
    // differently, so their teeth do not line up.
    tapePack (canvas, rightHub, width * 0.095f);
    hub (canvas, leftHub, width * 0.048f, 0.2f);
    hub (canvas, rightHub, width * 0.048f, 0.65f);

    // Smoked window: a tinted pane with a sheen across its top.
    g.setColour (juce::Colour (0x30201810));
    g.fillRect (opening);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.14f), 0.0f, opening.getY(),
                                             juce::Colours::transparentWhite, 0.0f, opening.getCentreY(), false));
    g.fillRect (opening);
    // Drawn while the opening clip is still active and after the tint and sheen, so it darkens
    // them too.
    ArtPaint::innerShadow (canvas, openingPath, juce::Colours::black.withAlpha (0.8f), 2.5f, {0.0f, 1.5f});
    g.restoreState();

    g.setColour (juce::Colour (0xff2c2016));
    // Stroked after the clip is restored, so the rim's full width shows rather than only its inner
    // half.
    g.strokePath (openingPath, juce::PathStrokeType (1.2f));
}
} // namespace

void cassetteWindow (ArtCanvas& canvas)
{
    auto& g = canvas.g;
    const auto frame = FaceLayout::cassetteWindow;
    juce::Path framePath;
    framePath.addRoundedRectangle (frame, 14.0f);
    // The frame's shadow comes first, so the bezel covers it.
    ArtPaint::shadow (canvas, framePath, juce::Colours::black.withAlpha (0.6f), 6.0f, {0.0f, 4.0f});

    // Dark anodised bezel with a bright chamfer along its top.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3c3129), 0.0f, frame.getY(), juce::Colour (0xff15100c),
                                             0.0f, frame.getBottom(), false));
    g.fillPath (framePath);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.28f), 0.0f, frame.getY(),
                                             juce::Colours::white.withAlpha (0.02f), 0.0f, frame.getBottom(), false));
    g.strokePath (framePath, juce::PathStrokeType (1.2f));

    // The well is inset 11 units from the frame, leaving the bezel ring visible around it.
    const auto well = frame.reduced (11.0f);
    juce::Path wellPath;
    wellPath.addRoundedRectangle (well, 6.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a1512), 0.0f, well.getY(), juce::Colour (0xff0a0807),
                                             0.0f, well.getBottom(), false));
    g.fillPath (wellPath);

    g.saveState();
    // Clipping to the well trims the cassette's own drop shadow and anything reaching past the
    // well.
    g.reduceClipRegion (wellPath);
    const auto cassette = FaceLayout::cassette;
    shell (canvas, cassette);
    label (canvas, cassette);
    window (canvas, cassette);

    // Applied after the cassette, so the rim's shadow falls across it.
    ArtPaint::innerShadow (canvas, wellPath, juce::Colours::black.withAlpha (0.9f), 6.0f, {0.0f, 4.0f});

    // The glass: a broad diagonal reflection and a fine bright edge at the top.
    juce::Path sheen;
    // A quadrilateral from the well's top-left corner, 55% of the width along the top and 30%
    // along the bottom, so its right edge slants inward going down.
    sheen.startNewSubPath (well.getX(), well.getY());
    sheen.lineTo (well.getX() + well.getWidth() * 0.55f, well.getY());
    sheen.lineTo (well.getX() + well.getWidth() * 0.3f, well.getBottom());
    sheen.lineTo (well.getX(), well.getBottom());
    sheen.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), well.getX(), well.getY(),
                                             juce::Colours::white.withAlpha (0.0f), well.getCentreX(), well.getBottom(),
                                             false));
    g.fillPath (sheen);
    g.restoreState();

    g.setColour (juce::Colours::white.withAlpha (0.1f));
    // A highlight one unit below the well's top, 8 units short of each end, drawn outside the clip
    // so it can sit on the rim.
    g.drawLine (well.getX() + 8.0f, well.getY() + 1.0f, well.getRight() - 8.0f, well.getY() + 1.0f, 0.8f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (wellPath, juce::PathStrokeType (1.0f));
}
} // namespace FaceParts

/*
 * Paints the hardware at the sides of a rack panel: metal ears with mounting slots and screws, or
 * wooden cheeks. rackEar fills a sideways gradient, adds grain and edge lines, draws two slots
 * through drawMountingSlot (each with a Phillips screw), and draws a label turned along the ear
 * through drawEarLabel and Paint::engrave. woodCheek clips to its outline and fills it with the
 * Art::wood tile, or plain walnut when the tile is invalid, then shades it with gradients.
 * phillips also draws the screws on panel sections.
 */
#include "Paint.h"

namespace
{
void drawMountingSlot (juce::Graphics& g, juce::Rectangle<float> slot, bool leftSide)
{
    // A corner radius of half the width gives the slot rounded ends.
    const auto corner = slot.getWidth() / 2.0f;

    g.setColour (juce::Colour (0xd9000000));
    g.fillRoundedRectangle (slot, corner);

    // A faint lip along the lower edge makes the slot read as cut into the metal.
    g.setColour (juce::Colour (0x1fffffff));
    g.drawRoundedRectangle (slot.translated (0.0f, 0.8f), corner, 0.8f);

    // Hand-fitted look: screws sit high in the left ear's slots and low in the right's.
    const auto drop = leftSide ? -2.0f : 2.0f;
    // The screw radius is 0.42 of the slot width, so the head fits inside the slot; the slot angle
    // differs between the two sides.
    Paint::phillips (g, {slot.getCentreX(), slot.getCentreY() + drop}, 0.42f * slot.getWidth(),
                     leftSide ? 0.35f : 1.1f);
}

void drawEarLabel (juce::Graphics& g, juce::Rectangle<float> ear, const Bx::Finish& finish, bool leftSide,
                   const juce::String& label, bool brandFont, float slotHeight)
{
    // Room for the label between the slots, with 30 px of margin beyond each slot: h 300 with 22
    // px slots leaves 300 − 2 × 52 = 196.
    const auto length = ear.getHeight() - 2.0f * (slotHeight + 30.0f);

    // A short ear leaves no room between the slots; the label is then left out.
    if (length <= 0.0f)
        return;

    // Restores the transform when the function returns, so the rotation does not reach later
    // drawing.
    juce::Graphics::ScopedSaveState state (g);

    const auto centre = ear.getCentre();
    const auto quarterTurn = juce::MathConstants<float>::halfPi;
    // Turns a quarter turn about the ear's centre, the opposite way on each side, so the text runs
    // along the ear.
    g.addTransform (juce::AffineTransform::rotation (leftSide ? -quarterTurn : quarterTurn, centre.x, centre.y));

    const auto slotWidth = 0.46f * ear.getWidth();
    // Brand text is capped at min(slot width, 13); otherwise min(0.4 × ear width, 11). A 30 px ear
    // gives 13 (13.8 capped) or 11 (12 capped).
    const auto font = brandFont ? Fonts::righteous (juce::jmin (slotWidth, 13.0f))
                                : Fonts::engraved (juce::jmin (0.4f * ear.getWidth(), 11.0f));
    const auto kerning = brandFont ? 0.12f : 0.22f;
    // Before rotation the box is label-length wide and ear-width tall; after rotation its long
    // side lies along the ear's height.
    const auto area = juce::Rectangle<float> (length, ear.getWidth()).withCentre (centre);

    Paint::engrave (g, label, area, finish.earText, font, juce::Justification::centred,
                    Bx::perceivedBrightness (finish.ear) > 0.6f, kerning);
}
} // namespace

namespace Paint
{
void phillips (juce::Graphics& g, juce::Point<float> centre, float radius, float angle)
{
    const auto head = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);

    g.setColour (juce::Colour (0x73000000));
    // A shadow slightly larger than the head, moved down a quarter radius.
    g.fillEllipse (head.expanded (0.12f * radius).translated (0.0f, 0.25f * radius));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe9e9e6), centre.x - 0.5f * radius,
                                             centre.y - 0.6f * radius, juce::Colour (0xff6f7074),
                                             centre.x + 0.6f * radius, centre.y + 0.8f * radius, false));
    g.fillEllipse (head);

    // Floors keep rim and slots visible on the tiniest screws.
    g.setColour (juce::Colour (0x8c000000));
    g.drawEllipse (head, juce::jmax (0.12f * radius, 0.6f));

    const auto armLength = 0.62f * radius;
    // Floors on thin strokes: radius 2.6 gives 0.22 × 2.6 = 0.572, raised to 0.8.
    const auto slotThickness = juce::jmax (0.22f * radius, 0.8f);
    const auto highlightThickness = juce::jmax (0.35f * slotThickness, 0.4f);

    // Two slots, at angle and at angle plus 90°, make the cross.
    for (const auto direction : {angle, angle + juce::MathConstants<float>::halfPi})
    {
        // Each slot runs 0.62 × radius either side of the centre.
        const auto arm = juce::Point<float> (std::cos (direction), std::sin (direction)) * armLength;
        const juce::Line<float> slot (centre - arm, centre + arm);

        g.setColour (juce::Colour (0xb2000000));
        g.drawLine (slot, slotThickness);

        g.setColour (juce::Colour (0x59ffffff));
        const juce::Point<float> lightOffset (0.4f, 0.5f);
        // Highlight copy of the slot, shifted right and down by (0.4, 0.5).
        g.drawLine ({slot.getStart() + lightOffset, slot.getEnd() + lightOffset}, highlightThickness);
    }
}

void rackEar (juce::Graphics& g, juce::Rectangle<float> area, const Bx::Finish& finish, bool leftSide,
              const juce::String& label, bool brandFont)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    // Light falls on the outer edge; the metal darkens towards the panel.
    const auto outerColour = finish.ear.brighter (0.12f);
    const auto innerColour = finish.ear.darker (0.25f);
    // The gradient runs across x only: brighter at the outer edge, darker towards the panel,
    // mirrored between the sides.
    g.setGradientFill (juce::ColourGradient (leftSide ? outerColour : innerColour, x, 0.0f,
                                             leftSide ? innerColour : outerColour, x + w, 0.0f, false));
    g.fillRect (area);

    {
        juce::Graphics::ScopedSaveState state (g);
        // The clip keeps the grain fill to the ear's rectangle, rounded to whole pixels.
        g.reduceClipRegion (area.toNearestInt());
        // Grain at 6% opacity, anchored at the origin so the tile lines up with the other surfaces
        // that use it.
        g.setTiledImageFill (grainTile(), 0, 0, 0.06f);
        g.fillRect (area);
    }

    g.setColour (juce::Colour (0x8c000000));
    // A 2 px dark band on the edge that meets the panel.
    g.fillRect (juce::Rectangle<float> (leftSide ? x + w - 2.0f : x, y, 2.0f, h));

    g.setColour (juce::Colour (0x1affffff));
    // A 1 px light line on the outer edge.
    g.fillRect (juce::Rectangle<float> (leftSide ? x : x + w - 1.0f, y, 1.0f, h));

    const auto slotWidth = 0.46f * w;
    // Slot height is 12% of the ear, capped at 22: h 300 gives 22, h 100 gives 12.
    const auto slotHeight = juce::jmin (0.12f * h, 22.0f);
    const auto slotX = area.getCentreX() - slotWidth / 2.0f;
    // Slots sit 14 px in from the top and from the bottom.
    drawMountingSlot (g, {slotX, y + 14.0f, slotWidth, slotHeight}, leftSide);
    drawMountingSlot (g, {slotX, y + h - 14.0f - slotHeight, slotWidth, slotHeight}, leftSide);

    if (label.isNotEmpty())
        drawEarLabel (g, area, finish, leftSide, label, brandFont, slotHeight);
}

void woodCheek (juce::Graphics& g, juce::Rectangle<float> area, bool leftSide)
{
    juce::Path outline;
    outline.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 5.0f, 5.0f, leftSide,
                                 false, leftSide, false);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (outline);

        // The wood tile is anchored at the cheek's x position; without a valid tile the cheek is
        // plain walnut.
        if (const auto& wood = Art::wood(); wood.isValid())
            g.setTiledImageFill (wood, juce::roundToInt (area.getX()), 0, 1.0f);
        else
            g.setColour (Bx::Palette::walnut);

        g.fillRect (area);

        const auto outerX = leftSide ? area.getX() : area.getRight();
        const auto innerX = leftSide ? area.getRight() : area.getX();
        // Shading across the cheek: lighter at the outer edge, darker towards the panel.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x2effffff), outerX, 0.0f, juce::Colour (0x73000000),
                                                 innerX, 0.0f, false));
        g.fillRect (area);

        // Shading down the cheek: lighter at the top, darker at the bottom.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x1affffff), 0.0f, area.getY(),
                                                 juce::Colour (0x40000000), 0.0f, area.getBottom(), false));
        g.fillRect (area);
    }

    // Stroked after the saved state is restored, so the clip does not cut off the outline.
    g.setColour (juce::Colour (0xb2000000));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}
} // namespace Paint

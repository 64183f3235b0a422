/*
 * Renders RackPanel's face in layers: plate, sides, title strip, then each section's well or
 * module, each layer drawn over the last. Every drawing method builds its own RackGeometry from
 * the component's size and the finish's woodCheeks flag, so all of them agree on side width and
 * strip sizes without stored layout. The plate's perceived brightness picks the light or dark
 * treatment of highlights, shadows and emboss throughout. Streaks and grain come from fixed seeds
 * or the cached tile, so repeated renders match.
 */
#include "Paint.h"
#include "RackPanel.h"

namespace
{
// Worked example, width 600, height 300, metal ears: side 30, inner 540, stripHeight min(40, 290)
// = 40, titleSpan 540 − 28 = 512, titleLimit 512 − 64 = 448. Below a 64 px span the title gets no
// room at all; a height of 10 or less gives a zero strip.
struct RackGeometry
{
    int side;        // width of each ear or cheek
    int inner;       // plate width between the sides
    int stripHeight; // title strip
    int titleSpan;   // usable width of the title strip
    int titleLimit;  // widest the title may get, leaving room at the right for the update pill

    RackGeometry (int width, int height, bool woodCheeks)
        : side (woodCheeks ? 22 : 30), inner (juce::jmax (0, width - 2 * side)),
          stripHeight (juce::jmin (40, juce::jmax (10, height) - 10)),
          titleSpan (juce::jmax (28, width - 2 * side) - 28), titleLimit (titleSpan < 64 ? 0 : titleSpan - 64)
    {
    }
};

juce::Colour whiteAt (juce::uint8 alpha)
{
    return juce::Colours::white.withAlpha (alpha);
}

juce::Colour blackAt (juce::uint8 alpha)
{
    return juce::Colours::black.withAlpha (alpha);
}

// Fine horizontal streaks, one per pixel row, from a fixed seed so that every render of the
// face shows the same pattern.
void drawBrushedStreaks (juce::Graphics& g, float left, float inner, int height, bool bright)
{
    // A fixed seed, and a fixed order of random draws per row (alpha, colour, start, width);
    // changing that order changes the whole pattern.
    juce::Random random (0xb1234);
    const auto strength = bright ? 0.05f : 0.035f;

    for (int y = 0; y < height; ++y)
    {
        const auto alpha = random.nextFloat() * strength;
        const auto colour = random.nextBool() ? juce::Colours::white : juce::Colours::black;
        // Each streak starts within the first 30% of the plate and spans 40–100% of its width;
        // anything past the plate is cut off by the clip drawPlate has set.
        const auto x = left + random.nextFloat() * inner * 0.3f;
        const auto w = (0.4f + 0.6f * random.nextFloat()) * inner;

        g.setColour (colour.withAlpha (alpha));
        g.fillRect (juce::Rectangle<float> (x, (float)y, w, 1.0f));
    }
}

void drawRaisedModule (juce::Graphics& g, juce::Rectangle<float> a, juce::Colour body)
{
    // The shadow goes down first so the module body covers its centre.
    Paint::softShadow (g, a, 4.0f, 0.35f, 5.0f, 2.0f);

    g.setGradientFill (
        juce::ColourGradient (body.brighter (0.1f), 0.0f, a.getY(), body.darker (0.12f), 0.0f, a.getBottom(), false));
    g.fillRoundedRectangle (a, 6.0f);

    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path shape;
        shape.addRoundedRectangle (a, 6.0f);
        g.reduceClipRegion (shape);
        g.setTiledImageFill (Paint::grainTile(), 0, 0, 0.05f);
        g.fillRect (a);
    }

    // The top highlight is drawn only when the module is wider than 12 px, keeping 6 px clear at
    // each corner.
    if (a.getX() + 6.0f < a.getRight() - 6.0f)
    {
        g.setColour (whiteAt (0x40));
        // Rounded to a whole row so the one-pixel highlight stays sharp.
        g.fillRect (juce::Rectangle<float> (a.getX() + 6.0f, (float)juce::roundToInt (a.getY() + 1.0f),
                                            a.getWidth() - 12.0f, 1.0f));
    }

    g.setColour (blackAt (0x80));
    g.drawRoundedRectangle (a, 6.0f, 1.0f);
}

void drawRecessedWell (juce::Graphics& g, juce::Rectangle<float> a, juce::Colour fill, bool bright)
{
    g.setColour (fill);
    g.fillRoundedRectangle (a, 4.0f);
    // A bright plate gets a lighter inner shadow and border than a dark one.
    Paint::innerShadow (g, a, 4.0f, bright ? 0.22f : 0.55f, 6, 2);

    g.setColour (blackAt (bright ? 0x4c : 0xa6));
    g.drawRoundedRectangle (a, 4.0f, 1.0f);

    // The lit lower lip of the cut-out.
    g.setColour (whiteAt (bright ? 0x73 : 0x12));
    // The lip outline is shifted down half a pixel and widened by one, so it shows mainly below
    // the well's edge.
    g.drawRoundedRectangle (a.getX() - 0.5f, a.getY() + 0.5f, a.getWidth() + 1.0f, a.getHeight() + 1.0f, 4.0f, 0.7f);
}
} // namespace

void RackPanel::renderFace (juce::Graphics& g) const
{
    // The plate is treated as light above 0.55 perceived brightness of its top colour; section
    // labels on raised modules use their own 0.6 test.
    const auto bright = Bx::perceivedBrightness (finish.plateTop) > 0.55f;

    // Order matters: later layers draw over earlier ones.
    drawPlate (g, bright);
    drawSides (g);
    drawTitleStrip (g, bright);

    for (const auto& section : sections)
        drawSection (g, section, bright);
}

void RackPanel::drawPlate (juce::Graphics& g, bool bright) const
{
    const RackGeometry geometry (getWidth(), getHeight(), finish.woodCheeks);
    const auto left = (float)geometry.side;
    const auto inner = (float)geometry.inner;
    const auto height = (float)juce::jmax (0, getHeight());
    const juce::Rectangle<float> plateArea (left, 0.0f, inner, height);

    // Fills the whole component, sides included, before anything else.
    g.fillAll (juce::Colour (0xff0a0a0b));

    juce::Path plate;
    plate.addRoundedRectangle (plateArea, 2.0f);
    g.setGradientFill (juce::ColourGradient (finish.plateTop, 0.0f, 0.0f, finish.plateBottom, 0.0f, height, false));
    g.fillPath (plate);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (plate);

        // Grain opacity comes from the finish, clamped to 0..1.
        g.setTiledImageFill (Paint::grainTile(), 0, 0, juce::jlimit (0.0f, 1.0f, finish.grain));
        g.fillRect (plateArea);

        if (finish.brushed && getHeight() > 0)
            drawBrushedStreaks (g, left, inner, getHeight(), bright);

        // A sheen fading from the top to nothing at 40% of the height.
        g.setGradientFill (juce::ColourGradient (whiteAt (bright ? 0x2e : 0x0d), 0.0f, 0.0f,
                                                 juce::Colours::transparentWhite, 0.0f, 0.4f * height, false));
        g.fillRect (plateArea);
    }

    const auto x0 = left + 2.0f;
    const auto x1 = left + inner - 2.0f;

    // The edge lines are skipped when the plate is 4 px wide or less.
    if (x1 > x0)
    {
        g.setColour (whiteAt (bright ? 0x8c : 0x24));
        g.fillRect (juce::Rectangle<float> (x0, 1.0f, x1 - x0, 1.0f));

        g.setColour (blackAt (0x73));
        // Bottom line on the last pixel row, rounded to a whole row.
        g.fillRect (juce::Rectangle<float> (x0, (float)juce::roundToInt (height - 1.0f), x1 - x0, 1.0f));
    }

    g.setColour (blackAt (0x99));
    g.strokePath (plate, juce::PathStrokeType (1.0f));
}

void RackPanel::drawSides (juce::Graphics& g) const
{
    const RackGeometry geometry (getWidth(), getHeight(), finish.woodCheeks);
    const auto side = (float)geometry.side;
    const auto left = juce::Rectangle<float> (0.0f, 0.0f, side, (float)getHeight());
    const auto right = left.withX ((float)getWidth() - side);

    if (finish.woodCheeks)
    {
        Paint::woodCheek (g, left, true);
        Paint::woodCheek (g, right, false);
    }
    else
    {
        // The left ear carries the brand in the brand font; the right carries versionLine in the
        // engraved font.
        Paint::rackEar (g, left, finish, true, brand, true);
        Paint::rackEar (g, right, finish, false, versionLine, false);
    }
}

void RackPanel::drawTitleStrip (juce::Graphics& g, bool bright) const
{
    const RackGeometry geometry (getWidth(), getHeight(), finish.woodCheeks);
    const auto strip = (float)geometry.stripHeight;
    const auto limit = (float)geometry.titleLimit;
    const auto titleX = (float)geometry.side + 14.0f;

    // Title height is 0.78 of the strip, capped at 30: a 40 px strip gives 31.2, capped to 30.
    const auto font = Fonts::withSansFallback (Fonts::bebasTypeface(), juce::jmin (0.78f * strip, 30.0f))
                          .withExtraKerningFactor (0.04f);
    const auto text = Paint::utf8 (title).toUpperCase();
    // The title box is the text width plus 4, but never wider than titleLimit.
    const auto box = juce::jmin (limit, juce::GlyphArrangement::getStringWidth (font, text) + 4.0f);

    g.setFont (font);
    // A shadow copy 1 px lower goes down first: light on bright plates, dark on dark ones.
    g.setColour (bright ? whiteAt (0x80) : blackAt (0x99));
    g.drawText (text, juce::Rectangle<float> (titleX, 11.0f, box, strip), juce::Justification::centredLeft, false);
    g.setColour (finish.title);
    g.drawText (text, juce::Rectangle<float> (titleX, 10.0f, box, strip), juce::Justification::centredLeft, false);

    if (subtitle.isNotEmpty())
    {
        // A gap of up to 12 px after the title; with the title at its limit the gap is 0 and the
        // subtitle area is empty.
        const auto gap = juce::jmin (limit - box, 12.0f);
        const auto dx = titleX + box + gap;

        g.setColour (finish.textDim.withAlpha ((juce::uint8)0x99));
        // A divider 14 px tall, centred on the strip, 6 px before the gap ends.
        g.fillRect (juce::Rectangle<float> (dx - 6.0f, 10.0f + strip / 2.0f - 7.0f, 1.0f, 14.0f));

        // The subtitle gets what is left of the limit, never less than 0.
        const juce::Rectangle<float> area (dx + 2.0f, 12.0f, juce::jmax (0.0f, limit - box - gap - 2.0f), strip);
        Paint::engrave (g, subtitle.toUpperCase(), area, finish.textDim, Fonts::engraved (11.0f),
                        juce::Justification::centredLeft, bright, 0.14f);
    }

    // A cut line under the strip: shadow above, catch-light below.
    const auto rule = juce::Rectangle<float> (titleX, 53.0f, (float)(geometry.inner - 28), 1.0f);
    g.setColour (blackAt (bright ? 0x2e : 0x80));
    g.fillRect (rule);
    g.setColour (whiteAt (bright ? 0x80 : 0x0f));
    g.fillRect (rule.translated (0.0f, 1.0f));
}

void RackPanel::drawSection (juce::Graphics& g, const Section& section, bool bright) const
{
    const auto a = section.area.toFloat();

    // The finish chooses between raised modules and recessed wells, both filled with finish.well.
    if (finish.raisedModules)
        drawRaisedModule (g, a, finish.well);
    else
        drawRecessedWell (g, a, finish.well, bright);

    if (section.screws)
    {
        const auto left = a.getX() + 7.0f;
        const auto right = a.getRight() - 7.0f;
        const auto top = a.getY() + 7.0f;
        const auto bottom = a.getBottom() - 7.0f;

        // Slots turned by position so that no two screws line up.
        for (const auto centre : {juce::Point<float> (left, top), juce::Point<float> (right, top),
                                  juce::Point<float> (left, bottom), juce::Point<float> (right, bottom)})
            Paint::phillips (g, centre, 2.6f, 0.6f + 0.01f * centre.x);
    }

    if (section.label.isEmpty())
        return;

    // With screws the label moves further in, to clear the screws in the corners.
    const auto inset = section.screws ? 14.0f : 8.0f;
    // Label height is the section height minus 8, capped at 14: a 20 px section gives 12.
    const juce::Rectangle<float> labelArea (a.getX() + inset, a.getY() + 4.0f,
                                            juce::jmax (0.0f, a.getWidth() - 2.0f * inset),
                                            juce::jmin (juce::jmax (0.0f, a.getHeight() - 8.0f), 14.0f));

    // Raised modules use moduleText; wells use wellText unless it is fully transparent, in which
    // case textDim.
    const auto colour = finish.raisedModules              ? finish.moduleText
                        : finish.wellText.getAlpha() != 0 ? finish.wellText
                                                          : finish.textDim;
    // Emboss brightness follows the module body on raised modules and the plate on wells.
    const auto onLight = finish.raisedModules ? Bx::perceivedBrightness (finish.well) > 0.6f : bright;

    Paint::engrave (g, section.label.toUpperCase(), labelArea, colour, Fonts::engraved (9.5f),
                    juce::Justification::centredLeft, onLight, 0.18f);
}

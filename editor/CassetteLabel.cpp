#include "CassetteLabel.h"

#include "shell/ParameterTable.h"

#include "kit/BxFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour kPrintInk{0xff6b5a48};
// Blue felt-tip for the name, and a red pen for the mark of a changed preset.
const juce::Colour kPenInk{0xff1e3478};
const juce::Colour kMarkInk{0xffb3322a};

// The label's lines, as fractions of the cassette's width and height (see tools/art).
constexpr float kNameTop = 0.205f, kNameHeight = 0.175f;
constexpr float kTypeTop = 0.598f, kTypeHeight = 0.1f;
constexpr float kPaperLeft = 0.07f, kPaperTop = 0.055f, kPaperWidth = 0.86f, kPaperHeight = 0.66f;
} // namespace

CassetteLabel::CassetteLabel (const CurrentPreset& preset, const std::atomic<float>& tapeValue)
    : current (preset), tapeSource (tapeValue)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Preset");
    refresh();
}

juce::String CassetteLabel::typeLine (int tapeIndex)
{
    // Two spaces either side of the dot, as the artwork's small print has always been set.
    switch (tapeIndex)
    {
    case 1:
        return juce::String::fromUTF8 ("HIGH BIAS  \xc2\xb7  TYPE II");
    case 2:
        return juce::String::fromUTF8 ("METAL  \xc2\xb7  TYPE IV");
    default:
        return juce::String::fromUTF8 ("NORMAL  \xc2\xb7  TYPE I");
    }
}

void CassetteLabel::refresh()
{
    const auto newTape = veltoparam::tapeIndexFromRaw (tapeSource.load());
    const auto newName = current.name();
    const auto newChanged = current.isChanged();

    if (newTape == tape && newName == name && newChanged == changed)
        return;

    tape = newTape;
    name = newName;
    changed = newChanged;
    setDescription (name.isEmpty() ? juce::String() : name + (changed ? " (changed)" : ""));
    repaint();
}

juce::Rectangle<float> CassetteLabel::part (float x, float y, float w, float h) const
{
    return getLocalBounds().toFloat().getProportion (juce::Rectangle<float> (x, y, w, h));
}

bool CassetteLabel::hitTest (int x, int y)
{
    return part (kPaperLeft, kPaperTop, kPaperWidth, kPaperHeight).contains ((float)x, (float)y);
}

void CassetteLabel::mouseUp (const juce::MouseEvent& event)
{
    if (onClick && getLocalBounds().contains (event.getPosition()))
        onClick();
}

void CassetteLabel::paint (juce::Graphics& g)
{
    const auto unit = (float)getWidth() / 326.0f; // the cassette is 326 design units wide

    g.setColour (kPrintInk);
    g.setFont (juce::Font (juce::FontOptions (Fonts::bebasTypeface()).withHeight (15.0f * unit))
                   .withExtraKerningFactor (0.1f));
    g.drawText (typeLine (tape), part (0.1f, kTypeTop, 0.8f, kTypeHeight), juce::Justification::centredLeft, false);

    if (name.isNotEmpty())
        paintName (g);
}

void CassetteLabel::paintName (juce::Graphics& g) const
{
    const auto unit = (float)getWidth() / 326.0f;
    const auto line = part (0.1f, kNameTop, 0.8f, kNameHeight);
    auto font = Fonts::hand (36.0f * unit);
    const auto mark = juce::String (changed ? " *" : "");
    const auto markWidth = juce::GlyphArrangement::getStringWidth (font, mark);
    const auto nameWidth = juce::GlyphArrangement::getStringWidth (font, name);
    const auto room = line.getWidth() - markWidth;

    // Long names are written smaller, then narrower, as a hand would squeeze them in.
    if (nameWidth > room)
        font = font.withHeight (font.getHeight() * std::max (0.7f, room / nameWidth));

    // Written by hand: a little off the level.
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::rotation (-0.018f, line.getCentreX(), line.getCentreY()));

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, name, line.getX(), line.getY(), room, line.getHeight(), juce::Justification::bottomLeft,
                          1, 0.75f);
    g.setColour (kPenInk);
    glyphs.draw (g);

    if (changed)
    {
        const auto end = glyphs.getBoundingBox (0, -1, true).getRight();
        g.setColour (kMarkInk);
        g.setFont (Fonts::hand (36.0f * unit));
        g.drawText (mark, juce::Rectangle<float> (end, line.getY(), markWidth + 4.0f * unit, line.getHeight()),
                    juce::Justification::bottomLeft, false);
    }
}

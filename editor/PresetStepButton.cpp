#include "PresetStepButton.h"

PresetStepButton::PresetStepButton (bool forward)
    : juce::Button (forward ? "Next preset" : "Previous preset"), pointsForward (forward)
{
    setTooltip (getName());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PresetStepButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    const auto corner = area.getHeight() * 0.22f;

    // A dark key with a lighter top edge, sunk a little while pressed.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (area.translated (0.0f, down ? 0.0f : 0.8f), corner);
    g.setGradientFill (juce::ColourGradient (juce::Colour (down ? 0xff1f1915 : 0xff3a302a), 0.0f, area.getY(),
                                             juce::Colour (0xff16110e), 0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area, corner);
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.drawRoundedRectangle (area, corner, 0.8f);

    const auto glyph =
        area.withSizeKeepingCentre (area.getHeight() * 0.42f, area.getHeight() * 0.48f)
            .translated (pointsForward ? area.getHeight() * 0.04f : -area.getHeight() * 0.04f, down ? 0.5f : 0.0f);
    juce::Path triangle;

    if (pointsForward)
        triangle.addTriangle (glyph.getTopLeft(), glyph.getBottomLeft(), {glyph.getRight(), glyph.getCentreY()});
    else
        triangle.addTriangle (glyph.getTopRight(), glyph.getBottomRight(), {glyph.getX(), glyph.getCentreY()});

    g.setColour (juce::Colour (highlighted ? 0xfff2c078 : 0xffe0d2b8));
    g.fillPath (triangle);
}

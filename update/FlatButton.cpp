#include "FlatButton.h"

namespace brupdate
{
FlatButton::FlatButton (const juce::String& caption, juce::Colour fillColour, juce::Colour captionColour,
                        const juce::Font& captionFont, float cornerRadius)
    : juce::Button (caption), fill (fillColour), textColour (captionColour), font (captionFont), radius (cornerRadius)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void FlatButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto colour = fill;

    if (down)
        colour = colour.darker (0.2f);
    else if (highlighted)
        colour = colour.brighter (0.12f);

    const auto shape = getLocalBounds().toFloat().reduced (0.5f);

    if (colour.getAlpha() != 0)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (shape, radius);
    }
    else
    {
        g.setColour (textColour.withAlpha ((juce::uint8) (highlighted ? 140 : 76)));
        g.drawRoundedRectangle (shape, radius, 1.0f);
    }

    g.setColour (textColour);
    g.setFont (font);
    g.drawFittedText (getButtonText(), getLocalBounds().reduced (6, 0), juce::Justification::centred, 1, 0.8f);
}
} // namespace brupdate

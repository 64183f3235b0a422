#include "BxLookAndFeel.h"
#include "Paint.h"

namespace
{
juce::Colour buttonAccent (juce::Button& button)
{
    // Lets a product tint single buttons without a look-and-feel of its own.
    if (const auto* custom = button.getProperties().getVarPointer ("onColour"))
        return juce::Colour ((juce::uint32)custom->toString().getHexValue32());

    return Bx::Palette::orange;
}
} // namespace

void BxLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                          bool highlighted, bool down)
{
    const auto width = (float)juce::jmax (0, button.getWidth() - 2);
    const auto height = (float)juce::jmax (0, button.getHeight() - 2);
    const auto enabledFactor = button.isEnabled() ? 1.0f : 0.45f;
    const auto on = button.getToggleState();
    const auto accent = buttonAccent (button);
    const auto corner = juce::jmin (0.3f * height, 5.0f);

    // Pressing sinks the face by a pixel and takes away its shadow.
    const auto face = juce::Rectangle<float> (1.0f, down ? 2.0f : 1.0f, width, height);

    if (!down)
        Paint::softShadow (g, {1.0f, 1.0f, width, height}, corner, 0.3f * enabledFactor, 2.5f, 1.5f);

    auto top = on ? accent.brighter (0.12f) : juce::Colour (0xff45454b);
    auto bottom = on ? accent.darker (0.18f) : juce::Colour (0xff2c2c31);

    if (down)
    {
        top = top.darker (0.15f);
        bottom = bottom.darker (0.15f);
    }
    else if (highlighted)
    {
        top = top.brighter (0.08f);
        bottom = bottom.brighter (0.08f);
    }

    g.setGradientFill (juce::ColourGradient (top.withMultipliedAlpha (enabledFactor), 1.0f, face.getY(),
                                             bottom.withMultipliedAlpha (enabledFactor), 1.0f, face.getBottom(),
                                             false));
    g.fillRoundedRectangle (face, corner);

    g.setColour (juce::Colours::white.withAlpha ((on ? 0.3f : 0.12f) * enabledFactor));
    g.drawLine (1.0f + corner, face.getY() + 1.0f, 1.0f + width - corner, face.getY() + 1.0f, 1.0f);

    g.setColour (on ? accent.darker (0.5f).withAlpha (0.8f * enabledFactor)
                    : juce::Colours::black.withAlpha (0.5f * enabledFactor));
    g.drawRoundedRectangle (face, corner, 1.0f);

    if (on)
    {
        g.setColour (accent.withAlpha (0.28f * enabledFactor));
        g.drawRoundedRectangle (face.expanded (1.5f), corner + 1.5f, 1.5f);
    }
}

void BxLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto enabledFactor = button.isEnabled() ? 1.0f : 0.5f;
    const auto colour = button.getToggleState() ? juce::Colours::white : juce::Colour (0xffe4e4e8);

    g.setColour (colour.withMultipliedAlpha (enabledFactor));
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.drawFittedText (Paint::utf8 (button.getButtonText()),
                      {4, 1, juce::jmax (0, button.getWidth() - 8), juce::jmax (0, button.getHeight() - 2)},
                      juce::Justification::centred, 1, 0.8f);
}

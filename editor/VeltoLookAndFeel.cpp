#include "VeltoLookAndFeel.h"

#include "kit/BxFonts.h"

#include <cmath>

VeltoLookAndFeel::VeltoLookAndFeel()
{
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffbfb3a0));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));

    // The value bubble: cream print on the panel's dark brown, ringed in the lit tape button's amber.
    setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xf0201813));
    setColour (juce::BubbleComponent::outlineColourId, juce::Colour (0xffe8973a));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xfff2e8d5));
}

juce::Font VeltoLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return Fonts::engraved (16.0f);
}

int VeltoLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    // Above the knob, where the hand turning it does not cover it.
    return juce::BubbleComponent::above;
}

void VeltoLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const juce::Rectangle<float> area{(float)x + 2.0f, (float)y + 2.0f, (float)std::max (width - 4, 0),
                                      (float)std::max (height - 4, 0)};
    const auto c = area.getCentre();
    const auto r = 0.5f * std::min (area.getWidth(), area.getHeight());

    g.setColour (juce::Colour (0x73000000));
    g.fillEllipse (c.x - r + 1.5f, c.y - r + 3.0f, 2.0f * r, 2.0f * r);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a1a1a), c.x - 0.4f * r, c.y - 0.5f * r,
                                             juce::Colour (0xff050505), c.x + 0.3f * r, c.y + 0.6f * r, true));
    g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);

    g.setColour (juce::Colour (0x1affffff));
    g.drawEllipse (c.x - r + 1.0f, c.y - r + 1.0f, 2.0f * r - 2.0f, 2.0f * r - 2.0f, 1.4f);

    g.setColour (juce::Colour (0x29ffffff));
    g.fillEllipse (c.x - 0.42f * r, c.y - 0.62f * r, 0.55f * r, 0.33f * r);

    // Angles run clockwise from straight up.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const juce::Point<float> direction{std::sin (angle), -std::cos (angle)};

    juce::Path pointer;
    pointer.startNewSubPath (c + direction * (0.3f * r));
    pointer.lineTo (c + direction * (0.86f * r));

    g.setColour (juce::Colour (0xfff2e8d5));
    g.strokePath (pointer, juce::PathStrokeType (std::max (0.08f * r, 2.0f), juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brupdate
{
// The details panel's buttons: a filled rounded caption, or an outlined one when the fill is transparent.
class FlatButton : public juce::Button
{
public:
    FlatButton (const juce::String& caption, juce::Colour fill, juce::Colour textColour, const juce::Font& font,
                float radius);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour fill;
    juce::Colour textColour;
    juce::Font font;
    float radius;
};
} // namespace brupdate

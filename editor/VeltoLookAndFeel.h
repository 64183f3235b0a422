#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The faceplate's knobs: a dark glossy cap with a drop shadow and a cream pointer, and the
// bubble that shows a knob's value above it, in the faceplate's colours and typeface.
class VeltoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VeltoLookAndFeel();
    ~VeltoLookAndFeel() override = default;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    juce::Font getSliderPopupFont (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The faceplate's knobs: a dark glossy cap with a drop shadow and a cream pointer.
class VeltoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VeltoLookAndFeel();
    ~VeltoLookAndFeel() override = default;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A faceplate knob: a rotary slider turned by vertical drag, slowed ten times while Shift is
// held, that shows its parameter's value in a bubble while dragged or hovered. A double-click,
// or a click with Alt, resets it; popup-menu (right) clicks are left to the host.
class VeltoKnob : public juce::Slider
{
public:
    VeltoKnob();

    // Pixels of vertical drag for the whole range, normally and with Shift held.
    static constexpr double dragPixels = 250.0;
    static constexpr double fineDragPixels = 2500.0;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void anchorDrag (const juce::MouseEvent&);

    juce::Point<float> dragAnchor;
    double proportionAtAnchor = 0.0;
    bool fineDrag = false;
    bool dragging = false;
};

#include "VeltoKnob.h"

VeltoKnob::VeltoKnob()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // 270 degrees clockwise, from half past seven to half past four.
    setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The attachment replaces 0 with the parameter's default.
    setDoubleClickReturnValue (true, 0.0);
}

void VeltoKnob::anchorDrag (const juce::MouseEvent& event)
{
    dragAnchor = event.position;
    proportionAtAnchor = valueToProportionOfLength (getValue());
    fineDrag = event.mods.isShiftDown();
}

void VeltoKnob::mouseDown (const juce::MouseEvent& event)
{
    dragging = false;
    if (event.mods.isPopupMenu())
        return;

    // The slider starts the host gesture and the value bubble, or resets on Alt-click.
    juce::Slider::mouseDown (event);
    dragging = isEnabled() && event.mods.withoutMouseButtons() != juce::ModifierKeys::altModifier;
    anchorDrag (event);
}

void VeltoKnob::mouseDrag (const juce::MouseEvent& event)
{
    if (!dragging)
        return;

    // Pressing or releasing Shift mid-drag re-anchors, so the knob never jumps.
    if (event.mods.isShiftDown() != fineDrag)
        anchorDrag (event);

    const auto pixels = fineDrag ? fineDragPixels : dragPixels;
    const auto proportion = proportionAtAnchor + (double)(dragAnchor.y - event.position.y) / pixels;
    setValue (proportionOfLengthToValue (juce::jlimit (0.0, 1.0, proportion)), juce::sendNotificationSync);
}

void VeltoKnob::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu() && !dragging)
        return;

    dragging = false;
    juce::Slider::mouseUp (event);
}

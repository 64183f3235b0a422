#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "MessagePump.h"

// A mouse event on the component, in its own coordinates.
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                               juce::ModifierKeys modifiers = {}, int numberOfClicks = 1);

// Where rendered images go: the build's test-output folder.
juce::File testOutputFile (const juce::String& name);

// The children of a component that are of type T, in z-order (back to front).
template <typename T> juce::Array<T*> childrenOfType (juce::Component& parent)
{
    juce::Array<T*> found;
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<T*> (child))
            found.add (typed);
    return found;
}

// A knob drawn into a 96-pixel image (cap radius 46 around (48, 48), the pointer from 0.3 to 0.86
// of it): the bright pointer points at degreesFromUp, and the cap is dark 30° either side and opposite.
void expectKnobPointerAt (const juce::Image& image, float degreesFromUp);

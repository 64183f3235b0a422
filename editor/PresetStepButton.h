#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A small transport-style key beside the cassette window that steps to the previous or next preset.
class PresetStepButton : public juce::Button
{
public:
    explicit PresetStepButton (bool forward);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    bool pointsForward;
};

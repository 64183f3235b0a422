#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// An analogue VU meter that polls a level source (linear amplitude, 1.0 = 0 dBFS) every 33 ms.
// The scale runs from -28 dBFS at the left stop to +2 dBFS at the right stop.
class VeltoVu : public juce::Component, public juce::Timer
{
public:
    explicit VeltoVu (std::function<float()> levelSource);

    void setLabel (juce::String newLabel);
    void setFont (juce::Font newFont);

    // Needle position, 0 (left stop) to 1 (right stop).
    float getLevel() const noexcept { return level; }

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    juce::Font textFont (float height, bool boldFallback) const;
    void paintScale (juce::Graphics&) const;
    void paintNeedle (juce::Graphics&) const;
    void paintCaption (juce::Graphics&) const;

    std::function<float()> source;
    float level = 0.0f;
    juce::String label;
    juce::Font font{juce::FontOptions (12.0f)};
    bool hasFont = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltoVu)
};

#pragma once

#include "shell/CurrentPreset.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The cassette's label is the preset display: the current preset's name hand-lettered on its
// writing line, a mark once the settings have moved from it, and the printed tape-type line that
// follows the Tape Type control. It covers the whole cassette but only its paper takes clicks.
class CassetteLabel : public juce::Component
{
public:
    CassetteLabel (const CurrentPreset& preset, const std::atomic<float>& tapeValue);

    // "NORMAL · TYPE I", "HIGH BIAS · TYPE II" or "METAL · TYPE IV".
    static juce::String typeLine (int tape);

    // What the label shows now.
    juce::String shownName() const { return name; }
    bool showsChanged() const noexcept { return changed; }
    int shownTape() const noexcept { return tape; }

    // Reads the preset and the tape control again; repaints only when what is shown moved. The
    // editor calls it ten times a second.
    void refresh();

    std::function<void()> onClick;

    void paint (juce::Graphics&) override;
    bool hitTest (int x, int y) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::Rectangle<float> part (float x, float y, float w, float h) const;
    void paintName (juce::Graphics&) const;

    const CurrentPreset& current;
    const std::atomic<float>& tapeSource;
    juce::String name;
    bool changed = false;
    int tape = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CassetteLabel)
};

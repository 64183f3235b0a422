#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A row of push-buttons over a choice parameter; the button of the current choice is lit.
// Host automation relights the buttons through the attachment; a click sets the choice as one
// complete gesture.
class TapeButtons : public juce::Component
{
public:
    TapeButtons (juce::RangedAudioParameter& parameter, juce::StringArray choiceNames);

    void setFont (juce::Font newFont);

    // The lit button, or an index outside the buttons when the value matches none.
    int getIndex() const noexcept { return index; }

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    int currentChoice() const;
    float pitch() const noexcept;
    juce::Rectangle<float> buttonArea (int button) const noexcept;

    juce::RangedAudioParameter& param;
    juce::StringArray names;
    juce::ParameterAttachment attachment;
    int index = 0;
    juce::Font font{juce::FontOptions (12.0f)};
    bool hasFont = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeButtons)
};

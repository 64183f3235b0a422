#include "ParameterLayout.h"

#include <algorithm>
#include <cmath>

namespace veltoparam
{
juce::String percentText (float value, int)
{
    // A host may ask for the text of any value; NaN and values no percentage reaches are held
    // inside a range the integer conversion is defined for.
    constexpr float limit = 1.0e6f;
    const auto held = std::isnan (value) ? 0.0f : std::clamp (value, -limit, limit);
    const auto rounded = static_cast<int> (held + std::copysign (0.49999997f, held));
    return juce::String (rounded) + " %";
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    const juce::NormalisableRange<float> percentRange{0.0f, 100.0f, 0.1f, 1.0f, false};

    auto percent = [&percentRange] (const juce::String& id, const juce::String& name, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{id, 1}, name, percentRange, defaultValue,
            juce::AudioParameterFloatAttributes().withLabel ("%").withStringFromValueFunction (percentText));
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (
        percent ("wobble", "Wobble", 25.0f), percent ("wear", "Wear", 30.0f), percent ("mix", "Mix", 100.0f),
        std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{"tape", 1}, "Tape Type", tapeChoices, 0),
        percent ("drive", "Drive", 0.0f));
    return layout;
}
} // namespace veltoparam

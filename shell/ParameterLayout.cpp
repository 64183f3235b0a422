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
    const juce::NormalisableRange<float> percentRange{percentMinimum, percentMaximum, percentStep, 1.0f, false};

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& parameter : all)
    {
        const juce::ParameterID id{parameter.id, 1};
        if (parameter.kind == Kind::choice)
            layout.add (std::make_unique<juce::AudioParameterChoice> (id, parameter.name, tapeChoices,
                                                                      static_cast<int> (parameter.defaultValue)));
        else
            layout.add (std::make_unique<juce::AudioParameterFloat> (
                id, parameter.name, percentRange, parameter.defaultValue,
                juce::AudioParameterFloatAttributes().withLabel ("%").withStringFromValueFunction (percentText)));
    }
    return layout;
}
} // namespace veltoparam

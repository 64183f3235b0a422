#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltoparam
{
// Index order is shared with the engine's tape tables and the editor's selector buttons.
inline const juce::StringArray tapeChoices{"Ferric", "Chrome", "Metal"};

// "25 %": the value rounded to an integer, halves away from zero.
juce::String percentText (float value, int maximumStringLength);

// The rows of ParameterTable.h as JUCE parameters, in their order.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
} // namespace veltoparam

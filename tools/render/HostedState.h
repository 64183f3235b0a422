#pragma once

#include "StudioOptions.h"

#include <juce_core/juce_core.h>

// The engineers' options live in the plug-in's own saved state, as root attributes. A host keeps
// that state wrapped in its format's envelope: JUCE's VST3 hosting in an XML element whose
// "IComponent" child holds it as MemoryBlock text, JUCE's LV2 hosting in Turtle whose state
// property holds it as the same text. Switches the options on in the state inside `hostState`;
// an error text when no plug-in state is found in it.
juce::String switchOnStudioOptions (juce::MemoryBlock& hostState, const brindle::StudioOptions& options);

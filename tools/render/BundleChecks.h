#pragma once

#include <juce_core/juce_core.h>

// Why the metadata in a .vst3 or .lv2 bundle must not be handed to JUCE's hosting, or an empty
// string if it may: the moduleinfo.json JUCE's VST3 hosting reads, and every Turtle file of an LV2
// bundle (what lilv reads of it), must be regular files of a sane size whose brackets nest no
// deeper than real metadata ever does, or the recursive parsers behind the hosting could run off
// the stack.
juce::String bundleMetadataProblem (const juce::File& bundle);

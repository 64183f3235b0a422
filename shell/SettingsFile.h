#pragma once

#include <juce_core/juce_core.h>

// The standalone app's settings file (JUCE's PropertiesFile, "~/.config/Velto.settings": audio
// setup, the plug-in's state, the window's place). JUCE reads whatever is at that path: it waits
// forever on a pipe, recurses once per level of XML, expands its compressed form without bound,
// and at the first defect drops the whole file, which it then overwrites at quit.
namespace veltosettings
{
constexpr int maxFileBytes = 256 * 1024;      // a real one holds about 1 KB
constexpr int maxExpandedBytes = 1024 * 1024; // the compressed form, once expanded
constexpr int maxDepth = 8;                   // the file's own two levels, the audio setup's and its devices'

struct Check
{
    bool readable = true;
    juce::String problem; // why not, for the user: "is not a regular file"
};

// Whether JUCE may be handed the file: it is absent, or a regular file within the limits whose
// every property reads back whole, XML values nest within maxDepth and the plug-in state is one
// the plug-in takes.
Check checkSettingsFile (const juce::File& file);
} // namespace veltosettings

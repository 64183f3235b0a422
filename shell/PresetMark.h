#pragma once

#include <juce_core/juce_core.h>

// Which preset a saved state came from, kept as two attributes of the state's root element:
// preset="Name", and presetChanged="1" once the settings differ from it. Written only after a
// preset was chosen, so a fresh instance and older projects save exactly as before.
namespace veltostate
{
inline constexpr const char* presetAttribute = "preset";
inline constexpr const char* presetChangedAttribute = "presetChanged";

// Long enough for any name on a cassette label; file names derive from it.
constexpr int maxPresetNameLength = 64;

struct PresetMark
{
    juce::String name; // empty: no preset chosen
    bool changed = false;
};

// Letters, digits, spaces and a little punctuation, at most maxPresetNameLength characters, not
// starting or ending with a space or a dot: safe on a label, in a menu and as a file name.
bool isSafePresetName (const juce::String& name);

void writePresetMark (juce::XmlElement& root, const PresetMark& mark);

// The mark the root carries, or none when its name is missing or not a safe one.
PresetMark readPresetMark (const juce::XmlElement& root);
} // namespace veltostate

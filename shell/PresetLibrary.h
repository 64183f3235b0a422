#pragma once

#include "UserPresetFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VeltoProcessor;

// Everything the preset display offers: the factory library and the user's presets as one list,
// stepping through it, and saving, renaming and deleting the user's own. Message thread.
class PresetLibrary
{
public:
    PresetLibrary (VeltoProcessor& processor, juce::File userFolder = UserPresetFolder::defaultLocation());

    struct Entry
    {
        juce::String name;
        juce::String group; // a factory preset's group; empty for the user's
        int factoryIndex = -1;
        juce::File file; // a user preset's file
        bool readable = true;
        bool isCurrent = false;
    };

    // The factory presets in table order, then the user's presets by name.
    std::vector<Entry> entries() const;

    // False when a user preset file no longer reads.
    bool load (const Entry& entry);

    // The next (+1) or previous (-1) readable entry after the current preset, round the list.
    void step (int direction);

    using Result = UserPresetFolder::Result;

    // The current settings as a user preset of that name, which then becomes the current preset.
    Result saveAs (const juce::String& name, bool overwrite);
    // Writes the current settings over the current user preset.
    Result save();
    Result renameCurrent (const juce::String& newName, bool overwrite);
    Result deleteCurrent();

    juce::String currentName() const;
    // What Save As offers: the current preset's name, or a fresh one.
    juce::String suggestedName() const;

    // True when the current preset is one of the user's files (Save, Rename and Delete apply).
    bool currentIsUserPreset() const;

    const UserPresetFolder& folder() const noexcept { return userFolder; }

private:
    juce::MemoryBlock stateNamed (const juce::String& name) const;

    VeltoProcessor& processor;
    UserPresetFolder userFolder;
};

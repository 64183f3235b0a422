#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// The user's own presets: one file per preset, in the saved-state format, named after the preset.
// Nothing in the folder is trusted: only regular files inside it are read, never through a link
// that leads out of it, never more than a saved state's size, and without waiting on pipes or
// devices. Nothing is overwritten unless the caller says so.
class UserPresetFolder
{
public:
    static constexpr const char* extension = ".veltopreset";

    explicit UserPresetFolder (juce::File folder);

    // On Linux $XDG_DATA_HOME/Brindle/Velto/Presets (~/.local/share when it is unset or relative),
    // elsewhere the user's application-data folder.
    static juce::File defaultLocation();

    const juce::File& location() const noexcept { return folder; }

    struct Entry
    {
        juce::String name;
        juce::File file;
        bool readable = false;
    };

    // Sorted by name, case-insensitively; files that cannot be presets are left out, and those
    // that could be but do not read are listed as unreadable.
    std::vector<Entry> list() const;

    // The saved state a preset file of this folder holds, through the saved state's own reader,
    // or nothing.
    std::unique_ptr<juce::XmlElement> read (const juce::File& file) const;

    enum class Result
    {
        done,
        exists,
        badName,
        failed
    };

    Result save (const juce::String& name, const juce::MemoryBlock& state, bool overwrite) const;
    Result rename (const juce::String& from, const juce::String& to, const juce::MemoryBlock& renamedState,
                   bool overwrite) const;
    Result remove (const juce::String& name) const;

    // The file a preset of that name lives in; an invalid File when the name is not a safe one.
    juce::File fileFor (const juce::String& name) const;

    // A typed name made safe: control characters, path separators and other characters that are
    // no use in a file name dropped, spaces trimmed, cut to the longest preset name.
    static juce::String cleanName (const juce::String& typed);

private:
    juce::File folder;
};

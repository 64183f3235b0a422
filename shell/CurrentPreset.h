#pragma once

#include "FactoryPresets.h"
#include "ParameterTable.h"
#include "PresetMark.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The preset a processor last loaded, and whether its settings have moved since. Loading goes
// through the host like a user's own edit: one gesture per parameter around
// setValueNotifyingHost, so hosts record it for undo and automation. Never used on the audio thread.
class CurrentPreset
{
public:
    explicit CurrentPreset (juce::AudioProcessorValueTreeState& state);

    // Message thread.
    void load (const juce::String& name, const veltopresets::PresetValues& values);
    void loadFactory (int index);

    // After a saved state was restored: the state's own mark, measured against the values it set.
    void restore (const veltostate::PresetMark& mark);

    // The same settings under another name (a renamed user preset).
    void rename (const juce::String& newName);

    veltostate::PresetMark mark() const;
    juce::String name() const;
    bool isChanged() const;

    // The factory program last chosen (0 until one is), for the host's program list.
    int factoryIndex() const noexcept { return lastFactoryIndex.load(); }

    veltopresets::PresetValues currentValues() const;

private:
    std::array<float, 5> rawValues() const;

    juce::AudioProcessorValueTreeState& apvts;
    mutable juce::CriticalSection lock;
    juce::String presetName;
    std::array<float, 5> loadedValues{};
    bool changedWhenRestored = false;
    std::atomic<int> lastFactoryIndex{0};
};

#pragma once

#include <juce_core/juce_core.h>

// The factory presets as LV2 presets: their descriptions (presets.ttl) and the manifest entries
// that tell hosts they exist. Each preset's state is the processor's saved state, base64-encoded,
// under the key JUCE's LV2 wrapper restores it from.
namespace lv2presets
{
struct Preset
{
    juce::String name, group, description;
    juce::MemoryBlock state;
};

juce::String presetsTtl (const juce::String& pluginUri, const std::vector<Preset>& presets);

// The bundle's manifest with every preset description JUCE wrote for its programs replaced by
// ours, which point into presets.ttl.
juce::String manifestWithPresets (const juce::String& manifest, const juce::String& pluginUri,
                                  const std::vector<Preset>& presets);

juce::String presetUri (const juce::String& pluginUri, const juce::String& name);
} // namespace lv2presets

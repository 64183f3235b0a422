#pragma once

#include <juce_core/juce_core.h>

// Steinberg's .vstpreset layout: a 48-byte header ("VST3", version 1, the component's class ID as
// 32 ASCII hex digits, the chunk list's offset), the chunks' data, then the chunk list ("List",
// count, and per chunk its ID, offset and size), all little-endian.
namespace vst3preset
{
struct Chunk
{
    const char* id; // four characters: "Comp" the component state, "Info" the meta information
    juce::MemoryBlock data;
};

juce::MemoryBlock write (const juce::String& classId, const std::vector<Chunk>& chunks);

// The meta-information XML hosts show in their preset browsers.
juce::MemoryBlock metaInfo (const juce::String& presetName, const juce::String& pluginName,
                            const juce::String& pluginCategory);
} // namespace vst3preset

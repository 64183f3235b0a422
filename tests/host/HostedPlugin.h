#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads a Velto bundle from the build folder through JUCE's plug-in hosting, as a DAW does.
namespace hostedvelto
{
// One of the built bundles, or an installed copy when VELTO_TEST_VST3_BUNDLE or
// VELTO_TEST_LV2_BUNDLE names one (the package check points them at /usr/lib); its format follows
// from its extension.
struct Format
{
    juce::String name; // as hosts report it: "VST3" or "LV2"
    juce::File bundle;
};

Format vst3();
Format lv2();

std::unique_ptr<juce::PluginDescription> describe (const Format& format);

std::unique_ptr<juce::AudioPluginInstance> load (const Format& format, double sampleRate, int blockSize);
} // namespace hostedvelto

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A Velto bundle on disk, in whichever format its name says: Velto.vst3 or Velto.lv2.
struct PluginBundle
{
    // A bundle's format follows from its extension; none for other names. The LV2 format loads
    // only the bundles it is asked for.
    static std::unique_ptr<juce::AudioPluginFormat> formatFor (const juce::File& bundle);

    // Finds the one plug-in in the bundle; description is empty and error set (one line) when
    // there is none, or when the bundle's metadata is not fit for the parsers.
    static PluginBundle find (const juce::File& bundle);

    // A new instance of the found plug-in, or none with error set.
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int maxBlockSize, juce::String& error) const;

    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::PluginDescription> description;
    juce::String error;
};

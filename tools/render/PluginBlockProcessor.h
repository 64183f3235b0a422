#pragma once

#include "BlockProcessor.h"
#include "StudioOptions.h"
#include "shell/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The host parameters set for a render, as the plug-in's editor shows them.
struct PluginSettings
{
    float wobblePercent = veltoparam::wobble.defaultValue;
    float wearPercent = veltoparam::wear.defaultValue;
    float mixPercent = veltoparam::mix.defaultValue;
    float drivePercent = veltoparam::drive.defaultValue;
    int tape = static_cast<int> (veltoparam::tape.defaultValue);
    // Not parameters: switched through the saved state's root attributes, as a project holds them.
    brindle::StudioOptions studio;
};

// Runs blocks through a Velto.vst3 or Velto.lv2 bundle, hosted the way a DAW hosts it. Needs JUCE's message
// manager (juce::ScopedJuceInitialiser_GUI) for as long as it lives.
class PluginBlockProcessor : public BlockProcessor
{
public:
    struct Loaded
    {
        std::unique_ptr<PluginBlockProcessor> processor;
        juce::String error; // one line, set when processor is empty
    };

    // Opens the bundle for one or two channels at the given rate and applies the settings.
    static Loaded load (const juce::File& bundle, const PluginSettings& settings, double sampleRate, int numChannels,
                        int maxBlockSize);

    juce::String getName() const override;
    void prepare (double sampleRate, int numChannels, int maxBlockSize) override;
    void process (juce::AudioBuffer<float>& block) override;
    int latencySamples() const override;

private:
    PluginBlockProcessor (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::File& bundle);

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::File bundle;
    juce::MidiBuffer noMidi;
};

// The bundle --plugin hosts when given none: the one built next to this tool, where the build
// folder keeps it; for an installed copy of the tool, whose build folder is not there, the first
// Velto.vst3 in the folders VST3 hosts search on Linux.
juce::File defaultPluginBundle();

// The same choice over any folders: `built` when it is there, else the first folder holding a
// Velto.vst3 (the first folder's, when none does, so that the error names a place to put one).
juce::File defaultPluginBundleAmong (const juce::File& built, const juce::Array<juce::File>& vst3Folders);

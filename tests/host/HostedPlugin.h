#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the Velto.vst3 bundle from the build folder through JUCE's VST3 hosting, as a DAW does.
namespace hostedvelto
{
juce::File bundle();

std::unique_ptr<juce::PluginDescription> describe();

std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize);
} // namespace hostedvelto

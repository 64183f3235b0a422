#pragma once

#include "BlockProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

// A source of audio the renderer pulls from, block by block, so long files never sit in memory.
struct AudioStream
{
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 length = 0;

    // Fills all of `destination` with the samples starting at `position`; false if reading failed.
    std::function<bool (juce::AudioBuffer<float>& destination, juce::int64 position)> read;
};

AudioStream streamFromReader (juce::AudioFormatReader& reader);
AudioStream streamFromBuffer (const juce::AudioBuffer<float>& buffer, double sampleRate);

using BlockWriter = std::function<bool (const juce::AudioBuffer<float>& block)>;
using ProgressCallback = std::function<void (juce::int64 framesDone, juce::int64 framesTotal)>;

struct RenderResult
{
    bool ok = false;
    juce::String error;
    juce::int64 frames = 0;
    double inputRms = 0.0;  // over every sample of every channel
    double outputRms = 0.0;
    double processSeconds = 0.0; // time spent inside the processor only
};

RenderResult renderStream (const AudioStream& input, BlockProcessor& processor, int blockSize,
                           const BlockWriter& write, const ProgressCallback& progress = {});

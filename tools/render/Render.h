#pragma once

#include "AudioFileReader.h"
#include "BlockProcessor.h"

#include <functional>

// A source of audio the renderer pulls from, block by block, so long files never sit in memory.
struct AudioStream
{
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 length = 0; // frames, or AudioFileReader::unknownLength: then it is read to its end

    // Fills `destination` with the samples starting at `position` and returns how many frames it
    // filled: all, fewer only where a stream of unknown length ends, or -1 if reading failed.
    std::function<int (juce::AudioBuffer<float>& destination, juce::int64 position)> read;

    bool lengthKnown() const { return length != AudioFileReader::unknownLength; }
};

AudioStream streamFromReader (AudioFileReader& reader);
AudioStream streamFromBuffer (const juce::AudioBuffer<float>& buffer, double sampleRate);

using BlockWriter = std::function<bool (const juce::AudioBuffer<float>& block)>;
using ProgressCallback = std::function<void (juce::int64 framesDone, juce::int64 framesTotal)>;

struct RenderResult
{
    bool ok = false;
    juce::String error;
    juce::int64 frames = 0;
    double inputRms = 0.0; // over every sample of every channel
    double outputRms = 0.0;
    juce::int64 nonFiniteInputs = 0; // NaN or infinite input samples, rendered as silence
    double processSeconds = 0.0;     // time spent inside the processor only
};

// Input samples that are NaN or infinite go to the processor as silence. A processor that puts out
// a NaN or infinite sample fails the render: such a file would be silence or worse in any player.
RenderResult renderStream (const AudioStream& input, BlockProcessor& processor, int blockSize, const BlockWriter& write,
                           const ProgressCallback& progress = {});

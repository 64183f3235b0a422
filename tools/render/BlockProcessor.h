#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Whatever the renderer runs audio through, block by block and in place: the tape engine
// itself, or anything else that behaves like a plug-in's processBlock.
class BlockProcessor
{
public:
    virtual ~BlockProcessor() = default;

    // What to call it in the tool's report.
    virtual juce::String getName() const = 0;

    virtual void prepare (double sampleRate, int numChannels, int maxBlockSize) = 0;

    // `block` holds exactly the samples of this block, one or two channels.
    virtual void process (juce::AudioBuffer<float>& block) = 0;

    // How late the output runs, in samples, once prepared.
    virtual int latencySamples() const { return 0; }
};

#include "EngineBlockProcessor.h"

EngineBlockProcessor::EngineBlockProcessor (const EngineControls& c, const brindle::StudioOptions& studio)
    : controls (c)
{
    engine.options = studio;
}

juce::String EngineBlockProcessor::getName() const
{
    return "Velto tape engine";
}

void EngineBlockProcessor::prepare (double sampleRate, int, int)
{
    engine.prepare (sampleRate);
}

void EngineBlockProcessor::process (juce::AudioBuffer<float>& block)
{
    // The plug-in flushes denormals around every block; the engine path must too, or decaying
    // tails differ between the two and the same settings stop giving the same samples.
    const juce::ScopedNoDenormals noDenormals;

    engine.controls = controls;

    float* right = block.getNumChannels() > 1 ? block.getWritePointer (1) : nullptr;
    engine.process (block.getWritePointer (0), right, block.getNumSamples());
}

int EngineBlockProcessor::latencySamples() const
{
    return engine.options.alignDry ? brindle::alignedDryLatency (engine.state().sampleRate) : 0;
}

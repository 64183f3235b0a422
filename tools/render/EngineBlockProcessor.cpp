#include "EngineBlockProcessor.h"

EngineBlockProcessor::EngineBlockProcessor (const EngineControls& c) : controls (c) {}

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
    engine.wobble = controls.wobble;
    engine.wear = controls.wear;
    engine.mix = controls.mix;
    engine.drive = controls.drive;
    engine.tape = controls.tape;

    float* right = block.getNumChannels() > 1 ? block.getWritePointer (1) : nullptr;
    engine.process (block.getWritePointer (0), right, block.getNumSamples());
}

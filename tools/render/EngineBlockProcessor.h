#pragma once

#include "BlockProcessor.h"

#include "Velto.h"

// Controls in the engine's own units: wobble, wear, mix and drive 0…1, tape 0…2.
using EngineControls = brindle::Velto::Controls;

// Runs blocks straight through brindle::Velto, with the controls held for the whole render.
class EngineBlockProcessor : public BlockProcessor
{
public:
    explicit EngineBlockProcessor (const EngineControls& controls, const brindle::StudioOptions& studio = {});

    juce::String getName() const override;
    void prepare (double sampleRate, int numChannels, int maxBlockSize) override;
    void process (juce::AudioBuffer<float>& block) override;
    int latencySamples() const override;

private:
    EngineControls controls;
    brindle::Velto engine;
};

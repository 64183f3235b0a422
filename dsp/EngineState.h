#pragma once

#include "ControlRamp.h"
#include "DcBlocker.h"
#include "HeadBump.h"
#include "HfLoss.h"
#include "Hiss.h"
#include "Modulation.h"
#include "OS4.h"
#include "Saturator.h"
#include "StudioOptions.h"
#include "WearCompressor.h"

#include <array>
#include <vector>

namespace brindle
{

// The wobble's modulated delay line, 120 ms long (DelayLine.h steps it).
struct DelayLine
{
    std::vector<float> samples;
    int writePos = 0; // where the next sample goes
    int length = 0;
};

// One channel's signal state, in the order of the chain.
struct ChannelState
{
    DelayLine delay;
    HeadBump<float> headBump;
    WearCompressor<float> compressor;
    OS4 oversampler;
    Saturator<float> saturator;
    DcBlocker<float> dcBlocker;
    Hiss<float> hiss;
    HfLoss<float> hfLoss;
};

using Channels = std::array<ChannelState, 2>;

// Everything the engine carries from block to block.
struct EngineState
{
    float sampleRate = 48000.0f; // never below 8000
    ControlRamp controls;
    ModulationState modulation;
    StudioState studio;
    Channels channels {}; // index 0 left (or mono), 1 right
};

} // namespace brindle

#pragma once

#include "ControlRamp.h"
#include "EngineState.h"
#include "TapeControls.h"

namespace brindle
{

// The body of Velto::process for one instruction set: every sample of the block through every stage,
// the controls gliding along `ramp`. `heldTone` holds the tone values when wear and drive hold still,
// and is null when they move. Adds the block's sums of squares to sumIn and sumOut.
using BlockKernel = void (*) (EngineState& state, float* const* io, int numSamples, const BlockConstants& block,
                              const SampleControls* heldTone, const ControlRamp& ramp, double& sumIn,
                              double& sumOut);

struct ChannelKernels
{
    BlockKernel mono;
    BlockKernel stereo;
};

// The chunked stages for blocks of four samples or more, and the sample-by-sample chain
// (ShortBlock.cpp) for blocks of one to three.
struct EngineKernels
{
    ChannelKernels blocks;
    ChannelKernels shortBlocks;
};

// One per compiled instruction set (Target.h); only those the processor has may run.
extern const EngineKernels baselineKernels;
extern const EngineKernels avx2Kernels;
extern const EngineKernels avx512Kernels;

} // namespace brindle

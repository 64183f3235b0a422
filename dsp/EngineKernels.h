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

struct EngineKernels
{
    BlockKernel mono;
    BlockKernel stereo;
};

// One per compiled instruction set (Target.h); only those the processor has may run.
extern const EngineKernels baselineKernels;
extern const EngineKernels avx2Kernels;
extern const EngineKernels avx512Kernels;

// The same for blocks of one to three samples, which run sample by sample (ShortBlock.cpp).
extern const EngineKernels baselineShortKernels;
extern const EngineKernels avx2ShortKernels;
extern const EngineKernels avx512ShortKernels;

} // namespace brindle

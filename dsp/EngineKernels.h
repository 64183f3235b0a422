#pragma once

#include "Glide.h"
#include "TapeControls.h"

#include <cstdint>

namespace brindle
{

struct Velto;

// The body of Velto::process for one instruction set: every sample of the block through every stage.
// The countdown, generator state and sums are the block's working copies.
using BlockKernel = void (*) (Velto& engine, float* const* io, int numSamples, const BlockConstants& block,
                              Glide& glide, int& countdown, std::uint32_t& rngState, double& sumIn, double& sumOut);

struct EngineKernels
{
    BlockKernel mono;
    BlockKernel stereo;
};

// One per compiled instruction set (Target.h); only those the processor has may run.
extern const EngineKernels baselineKernels;
extern const EngineKernels avx2Kernels;
extern const EngineKernels avx512Kernels;

} // namespace brindle

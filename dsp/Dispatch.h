#pragma once

namespace brindle
{

struct EngineKernels;

// The instruction sets the engine's hot stages are compiled for. `baseline` is what the build
// targets (SSE4 on x86-64, NEON on arm64, or the portable scalar lanes); the others exist in x86-64
// builds made with GCC and run only where the processor (and the operating system) supports them.
enum class InstructionSet
{
    baseline,
    avx2,
    avx512
};

inline constexpr InstructionSet allInstructionSets[] = { InstructionSet::baseline, InstructionSet::avx2,
                                                         InstructionSet::avx512 };

bool isSupported (InstructionSet set);

// The widest supported set, unless the environment variable VELTO_SIMD names a narrower supported one
// ("baseline", "avx2" or "avx512"; for measuring one copy, e.g. under valgrind, which lacks AVX-512).
// Works out the answer on the first call only.
InstructionSet widestInstructionSet();

const char* nameOf (InstructionSet set);

const EngineKernels& kernelsFor (InstructionSet set);

} // namespace brindle

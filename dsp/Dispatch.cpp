#include "Dispatch.h"

#include "EngineKernels.h"

#include <cstdlib>
#include <cstring>

namespace brindle
{

bool isSupported (InstructionSet set)
{
    switch (set)
    {
        case InstructionSet::baseline: return true;
#if defined(BRINDLE_DISPATCH)
        // GCC's checks include the operating system's support for the wider registers.
        case InstructionSet::avx2: return __builtin_cpu_supports ("avx2");
        case InstructionSet::avx512:
            return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("avx512f")
                   && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512bw")
                   && __builtin_cpu_supports ("avx512vl");
#endif
        default: return false;
    }
}

const char* nameOf (InstructionSet set)
{
    switch (set)
    {
        case InstructionSet::avx2: return "avx2";
        case InstructionSet::avx512: return "avx512";
        case InstructionSet::baseline:
        default:
#if defined(BRINDLE_SIMD_SCALAR)
            return "scalar";
#elif defined(__aarch64__)
            return "neon";
#elif defined(__x86_64__) || defined(_M_X64)
            return "sse4";
#else
            return "scalar";
#endif
    }
}

namespace
{
InstructionSet pickInstructionSet()
{
    InstructionSet widest = InstructionSet::baseline;
    for (InstructionSet set : allInstructionSets)
        if (isSupported (set))
            widest = set;

    // A narrower set named in the environment, for measurements.
    if (const char* wanted = std::getenv ("VELTO_SIMD"))
        for (InstructionSet set : allInstructionSets)
            if (set <= widest && (std::strcmp (wanted, nameOf (set)) == 0
                                  || (set == InstructionSet::baseline && std::strcmp (wanted, "baseline") == 0)))
                return set;
    return widest;
}
} // namespace

InstructionSet widestInstructionSet()
{
    static const InstructionSet chosen = pickInstructionSet();
    return chosen;
}

const EngineKernels& kernelsFor (InstructionSet set)
{
#if defined(BRINDLE_DISPATCH)
    if (set == InstructionSet::avx512)
        return avx512Kernels;
    if (set == InstructionSet::avx2)
        return avx2Kernels;
#endif
    (void) set;
    return baselineKernels;
}

} // namespace brindle

#include "Simd.h"

#include <gtest/gtest.h>

#include <string>

// The oracle-match tests only prove a lane set when the engine was really built on it: a build option
// that never reached the engine, or a platform check that quietly fell back to the plain loops, would
// leave the SSE, NEON or scalar lanes untested while every test still passed.
TEST (Lanes, TheEngineIsBuiltOnTheLanesThisBuildAsksFor)
{
#if defined(BRINDLE_SIMD_SSE)
    const std::string built = "sse";
#elif defined(BRINDLE_SIMD_NEON)
    const std::string built = "neon";
#else
    const std::string built = "scalar";
#endif
    EXPECT_EQ (built, VELTO_EXPECTED_LANES);
}

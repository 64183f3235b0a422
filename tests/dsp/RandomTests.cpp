#include "Random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

constexpr std::uint32_t kSeed = 0x5EED1234u;

TEST (Random, FirstDrawsFromTheSeedMatchXorshift32)
{
    // Worked out independently of the engine, with 64-bit integers masked to 32 bits.
    std::uint32_t state = kSeed;
    const struct
    {
        std::uint32_t state;
        float value;
    } expected[] = { { 0x69d66041u, 0.8268547654151917f },
                     { 0x1e1c476eu, 0.2352380007505417f },
                     { 0x48c84ed6u, 0.5686129331588745f } };

    for (const auto& e : expected)
    {
        EXPECT_EQ (brindle::nextRandom (state), e.value);
        EXPECT_EQ (state, e.state);
    }
}

TEST (Random, SequenceIsReproducibleBoundedCentredAndNeverLocksUp)
{
    std::uint32_t a = kSeed, b = kSeed;
    double sum = 0.0;
    const int draws = 200000;

    for (int i = 0; i < draws; ++i)
    {
        const float va = brindle::nextRandom (a);
        ASSERT_EQ (va, brindle::nextRandom (b));
        ASSERT_NE (a, 0u);
        ASSERT_GE (va, -1.0f);
        ASSERT_LE (va, 1.0f);
        sum += va;
    }

    EXPECT_NEAR (sum / draws, 0.0, 0.01);
}

} // namespace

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

// The jump tables carry the state exactly as that many draws would, from any state.
template <int steps>
void expectJumpMatchesDraws()
{
    std::uint32_t probe = kSeed;
    for (int i = 0; i < 10000; ++i)
    {
        const std::uint32_t start = (std::uint32_t) brindle::nextRandomBits (probe);
        std::uint32_t stepped = start;
        for (int k = 0; k < steps; ++k)
            brindle::nextRandomBits (stepped);
        ASSERT_EQ (brindle::randomJump<steps> (start), stepped) << steps << " steps from " << start;
    }
}

TEST (Random, JumpsLandWhereTheDrawsWould)
{
    expectJumpMatchesDraws<3>();
    expectJumpMatchesDraws<4>();
}

} // namespace

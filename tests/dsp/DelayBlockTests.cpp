#include "DelayLine.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{

constexpr int kLength = 960;

struct DelayCase
{
    const char* name;
    float base;  // delay in samples around which the block's delays swing
    float swing;
    int blockSize;
};

void PrintTo (const DelayCase& c, std::ostream* os)
{
    *os << c.name;
}

class DelayBlockRead : public ::testing::TestWithParam<DelayCase>
{
};

// Blocks read four at a time give what sample-by-sample steps give, including delays reaching back
// near the whole line (read sample by sample then) and reads wrapping around its end.
TEST_P (DelayBlockRead, MatchesStepsExactly)
{
    const auto& c = GetParam();
    std::vector<float> stepped ((size_t) kLength, 0.0f), blocked ((size_t) kLength, 0.0f);
    int stepPos = 0, blockPos = 0;
    std::uint32_t seed = 3;

    for (int start = 0; start < 4000; start += c.blockSize)
    {
        const int padded = (c.blockSize + 3) & ~3;
        std::vector<float> x ((size_t) c.blockSize), delays ((size_t) padded), expected, scratch ((size_t) padded);
        for (int i = 0; i < c.blockSize; ++i)
        {
            x[(size_t) i] = brindle::nextRandom (seed);
            delays[(size_t) i] = c.base + c.swing * brindle::nextRandom (seed);
        }
        std::fill (delays.begin() + c.blockSize, delays.end(), delays[(size_t) c.blockSize - 1]);

        for (int i = 0; i < c.blockSize; ++i)
            expected.push_back (brindle::delayLineStep (stepped, stepPos, kLength, x[(size_t) i], delays[(size_t) i]));

        const brindle::DelayBlock block (blocked, blockPos, kLength, x.data(), delays.data(), c.blockSize,
                                         scratch.data());
        for (int i = 0; i < c.blockSize; i += 4)
        {
            float four[4];
            brindle::simd::store (four, block.read (i));
            for (int k = 0; k < 4 && i + k < c.blockSize; ++k)
                ASSERT_EQ (four[k], expected[(size_t) (i + k)]) << "sample " << start + i + k;
        }
        ASSERT_EQ (blockPos, stepPos);
    }
    EXPECT_EQ (blocked, stepped);
}

INSTANTIATE_TEST_SUITE_P (
    Delays, DelayBlockRead,
    ::testing::Values (DelayCase { "typical", 64.0f, 10.0f, 64 }, DelayCase { "oddBlocks", 40.0f, 30.0f, 13 },
                       DelayCase { "shortest", 1.0f, 0.5f, 8 }, DelayCase { "nearTheWholeLine", 950.0f, 20.0f, 64 },
                       DelayCase { "beyondTheClamps", 500.0f, 2000.0f, 32 }),
    [] (const auto& test) { return std::string (test.param.name); });

TEST (DelayBlockRead, NaNDelayReadsFromTheLongestDelayAsTheStepDoes)
{
    std::vector<float> stepped ((size_t) kLength, 0.0f), blocked ((size_t) kLength, 0.0f);
    int stepPos = 0, blockPos = 0;
    const float x[4] = { 0.1f, 0.2f, 0.3f, 0.4f };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float delays[4] = { nan, nan, nan, nan };
    float scratch[4], four[4];

    const brindle::DelayBlock block (blocked, blockPos, kLength, x, delays, 4, scratch);
    brindle::simd::store (four, block.read (0));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (four[i], brindle::delayLineStep (stepped, stepPos, kLength, x[i], nan));
}

} // namespace

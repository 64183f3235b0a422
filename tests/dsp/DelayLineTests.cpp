#include "DelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace
{

constexpr int kLength = 5760; // 120 ms at 48 kHz

// Moves at most about 0.014 per sample, so 2e-6 of error allows 1e-4 of interpolation weight.
float inputAt (int i)
{
    return std::sin (0.013f * (float) i) + 0.5f * std::sin (0.0021f * (float) i);
}

struct DelayCase
{
    const char* name;
    float delaySamples;
    int lag;        // whole samples behind the newest input
    float fraction; // weight of the sample one further back
};

void PrintTo (const DelayCase& c, std::ostream* os)
{
    *os << c.name;
}

class DelayLineRead : public ::testing::TestWithParam<DelayCase>
{
};

TEST_P (DelayLineRead, ReadsTheInterpolatedInputFromTheExpectedLag)
{
    const auto& c = GetParam();
    std::vector<float> delay ((size_t) kLength, 0.0f);
    int writePos = 0;

    // Two full passes, so the read wraps around the ring.
    for (int i = 0; i < 2 * kLength + 100; ++i)
    {
        const float y = brindle::delayLineStep (delay, writePos, kLength, inputAt (i), c.delaySamples);
        if (i < kLength)
            continue;
        const float expected = inputAt (i - c.lag) * (1.0f - c.fraction) + inputAt (i - c.lag - 1) * c.fraction;
        ASSERT_NEAR (y, expected, 2e-6f) << c.name << " at sample " << i;
    }
    EXPECT_EQ (writePos, 100);
}

INSTANTIATE_TEST_SUITE_P (
    Delays, DelayLineRead,
    ::testing::Values (DelayCase { "one sample is the previous input", 1.0f, 1, 0.0f },
                       DelayCase { "8 ms at 48 kHz (384.00003)", 0.008f * 48000.0f, 384, 0.0f },
                       DelayCase { "half way between samples", 2.5f, 2, 0.5f },
                       DelayCase { "below one clamps to one", 0.2f, 1, 0.0f },
                       DelayCase { "beyond the line clamps two short of it", 1e6f, kLength - 2, 0.0f },
                       DelayCase { "not a number clamps two short of the line",
                                   std::numeric_limits<float>::quiet_NaN(), kLength - 2, 0.0f }),
    [] (const auto& test) { return "case" + std::to_string (test.index); });

} // namespace

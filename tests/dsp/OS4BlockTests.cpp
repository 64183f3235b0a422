#include "OS4Blocks.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace
{

brindle::OS4 designed48k()
{
    brindle::OS4 os;
    os.design (4.0 * 48000.0, 20000.0);
    return os;
}

// Something in place of the saturator between the two directions, so that the decimator does not
// just see the interpolator's output.
float shaped (float y)
{
    return y * (1.0f - 0.25f * y);
}

std::vector<float> noise (int n, std::uint32_t seed)
{
    std::vector<float> v ((size_t) n);
    for (float& x : v)
        x = 0.8f * brindle::nextRandom (seed);
    return v;
}

// The whole signal sample by sample with the single-sample steps.
std::vector<float> oneByOne (brindle::OS4& os, const std::vector<float>& input)
{
    std::vector<float> out;
    for (float x : input)
    {
        std::array<float, 4> y = os.upsample (x);
        for (float& v : y)
            v = shaped (v);
        out.push_back (os.downsample (y));
    }
    return out;
}

// The same signal in blocks of the given sizes, cycling through them.
std::vector<float> inBlocks (brindle::OS4& os, const std::vector<float>& input, const std::vector<int>& sizes)
{
    const brindle::OS4Coefficients coefficients (os);
    std::vector<float> out (input.size() + 4);
    size_t next = 0;
    for (int start = 0; start < (int) input.size();)
    {
        const int n = std::min (sizes[next++ % sizes.size()], (int) input.size() - start);
        brindle::OS4::Streams streams;
        brindle::upsampleBlock (os, input.data() + start, n, streams, coefficients);
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < n; ++i)
                streams.at (p)[i] = shaped (streams.at (p)[i]);
        brindle::OS4* const oversampler[1] = { &os };
        brindle::OS4::Streams* const shapedStreams[1] = { &streams };
        float* const decimated[1] = { out.data() + start };
        brindle::downsampleBlocks (oversampler, shapedStreams, 1, n, decimated, coefficients);
        start += n;
    }
    out.resize (input.size());
    return out;
}

bool sameState (const brindle::OS4& a, const brindle::OS4& b)
{
    return a.upPos == b.upPos && a.downPos == b.downPos
           && std::memcmp (a.upHistory, b.upHistory, sizeof (a.upHistory)) == 0
           && std::memcmp (a.downHistory, b.downHistory, sizeof (a.downHistory)) == 0;
}

struct BlockCase
{
    const char* name;
    std::vector<int> sizes;
    int startDownPos; // where the decimator's ring starts
};

void PrintTo (const BlockCase& c, std::ostream* os)
{
    *os << c.name;
}

class OS4Blocks : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P (OS4Blocks, GiveExactlyTheSingleSampleResultsAndRingStates)
{
    const auto input = noise (1500, 5);
    auto single = designed48k(), block = designed48k();
    single.downPos = block.downPos = GetParam().startDownPos;

    const auto expected = oneByOne (single, input);
    const auto actual = inBlocks (block, input, GetParam().sizes);

    EXPECT_EQ (actual, expected);
    EXPECT_TRUE (sameState (single, block));
}

INSTANTIATE_TEST_SUITE_P (
    Sizes, OS4Blocks,
    ::testing::Values (BlockCase { "full", { 64 }, 0 }, BlockCase { "short", { 1, 2, 3 }, 0 },
                       BlockCase { "mixed", { 5, 64, 7, 16, 1, 33, 4, 63 }, 0 },
                       BlockCase { "ringOffGroupBoundary", { 5, 64, 7, 16, 1, 33, 4, 63 }, 2 }),
    [] (const auto& test) { return std::string (test.param.name); });

TEST (OS4Blocks, PairedStepsGiveTheSingleStepsResults)
{
    auto left = designed48k(), right = designed48k(), leftAlone = designed48k(), rightAlone = designed48k();
    const auto a = noise (300, 8), b = noise (300, 9);
    for (size_t i = 0; i < a.size(); ++i)
    {
        std::array<float, 4> up[2];
        brindle::OS4::upsample (left, a[i], right, b[i], up);
        ASSERT_EQ (up[0], leftAlone.upsample (a[i]));
        ASSERT_EQ (up[1], rightAlone.upsample (b[i]));

        float down[2];
        brindle::OS4::downsample (left, up[0], right, up[1], down);
        ASSERT_EQ (down[0], leftAlone.downsample (up[0]));
        ASSERT_EQ (down[1], rightAlone.downsample (up[1]));
    }
}

TEST (OS4Blocks, BothChannelsTogetherGiveEachChannelAlone)
{
    const std::vector<int> sizes { 16, 5, 64, 7, 16, 1, 33, 4, 63, 24, 48 };
    const std::vector<float> input[2] = { noise (900, 11), noise (900, 12) };
    brindle::OS4 alone[2] = { designed48k(), designed48k() };
    const std::vector<float> expected[2] = { inBlocks (alone[0], input[0], sizes), inBlocks (alone[1], input[1], sizes) };

    brindle::OS4 together[2] = { designed48k(), designed48k() };
    const brindle::OS4Coefficients coefficients (together[0]);
    std::vector<float> actual[2] = { std::vector<float> (input[0].size() + 4), std::vector<float> (input[1].size() + 4) };
    size_t next = 0;
    for (int start = 0; start < (int) input[0].size();)
    {
        const int n = std::min (sizes[next++ % sizes.size()], (int) input[0].size() - start);
        brindle::OS4::Streams streams[2];
        for (int c = 0; c < 2; ++c)
        {
            brindle::upsampleBlock (together[c], input[c].data() + start, n, streams[c], coefficients);
            for (int p = 0; p < 4; ++p)
                for (int i = 0; i < n; ++i)
                    streams[c].at (p)[i] = shaped (streams[c].at (p)[i]);
        }
        brindle::OS4* const oversamplers[2] = { &together[0], &together[1] };
        brindle::OS4::Streams* const both[2] = { &streams[0], &streams[1] };
        float* const out[2] = { actual[0].data() + start, actual[1].data() + start };
        brindle::downsampleBlocks (oversamplers, both, 2, n, out, coefficients);
        start += n;
    }

    for (int c = 0; c < 2; ++c)
    {
        actual[c].resize (input[c].size());
        EXPECT_EQ (actual[c], expected[c]);
        EXPECT_TRUE (sameState (together[c], alone[c]));
    }
}

} // namespace

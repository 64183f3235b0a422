#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

namespace
{

using namespace enginetest;

constexpr double kRate = 48000.0;
constexpr int kSeconds = 1;

struct Fault
{
    const char* name;
    float value;
    int length; // samples in a row
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct FaultCase
{
    Fault fault;
    float mix;
    bool stereo;
    int blockSize;
};

void PrintTo (const FaultCase& c, std::ostream* os)
{
    *os << c.fault.name << " mix " << c.mix << (c.stereo ? " stereo " : " mono ") << c.blockSize;
}

std::string caseName (const testing::TestParamInfo<FaultCase>& info)
{
    const auto& c = info.param;
    return std::string (c.fault.name) + "_mix" + std::to_string ((int)(c.mix * 100)) +
           (c.stereo ? "_stereo_" : "_mono_") + std::to_string (c.blockSize);
}

// Music the engine works on: a chord with some noise, loud enough to reach the saturator.
std::vector<float> music (std::uint32_t seed)
{
    const int n = (int)kRate * kSeconds;
    auto v = sine (n, 220.0, kRate, 0.3f);
    const auto upper = sine (n, 331.0, kRate, 0.2f);
    const auto hiss = noise (n, 0.05f, seed);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] += upper[i] + hiss[i];
    return v;
}

// Where the faults go: one in the left channel, one in the right at another place.
constexpr int kLeftFaultAt = 12001;
constexpr int kRightFaultAt = 20003;

void insert (std::vector<float>& v, int at, const Fault& fault, float sign = 1.0f)
{
    for (int i = 0; i < fault.length; ++i)
        v[(size_t)(at + i)] = sign * fault.value;
}

struct Rendered
{
    std::vector<float> left, right;
    std::vector<float> rmsIn, rmsOut;
};

Rendered render (std::vector<float> left, std::vector<float> right, const FaultCase& c)
{
    auto engine = preparedEngine (kRate, {0.25f, 0.3f, c.mix, 0.0f, 0});
    Rendered r{std::move (left), std::move (right), {}, {}};
    for (int start = 0; start < (int)r.left.size(); start += c.blockSize)
    {
        const int n = std::min (c.blockSize, (int)r.left.size() - start);
        engine.process (r.left.data() + start, c.stereo ? r.right.data() + start : nullptr, n);
        r.rmsIn.push_back (engine.levels().input);
        r.rmsOut.push_back (engine.levels().output);
    }
    return r;
}

// The music with the case's faults, and the same music with silence in their place.
std::pair<Rendered, Rendered> renderFaultyAndSilenced (const FaultCase& c)
{
    auto left = music (1), right = music (2);
    auto silencedLeft = left, silencedRight = right;
    insert (left, kLeftFaultAt, c.fault);
    insert (right, kRightFaultAt, c.fault, -1.0f);
    insert (silencedLeft, kLeftFaultAt, {"silence", 0.0f, c.fault.length});
    insert (silencedRight, kRightFaultAt, {"silence", 0.0f, c.fault.length});
    return {render (left, right, c), render (silencedLeft, silencedRight, c)};
}

class NonFiniteInput : public testing::TestWithParam<FaultCase>
{
};

// NaN or infinity from upstream behaves exactly as silence in its place, at any mix, and the
// levels stay those of that silence.
TEST_P (NonFiniteInput, ActsAsSilenceInItsPlace)
{
    const auto& c = GetParam();
    const auto [faulty, clean] = renderFaultyAndSilenced (c);

    for (size_t i = 0; i < faulty.left.size(); ++i)
    {
        ASSERT_EQ (faulty.left[i], clean.left[i]) << "left sample " << i;
        if (c.stereo)
            ASSERT_EQ (faulty.right[i], clean.right[i]) << "right sample " << i;
    }
    EXPECT_EQ (faulty.rmsIn, clean.rmsIn);
    EXPECT_EQ (faulty.rmsOut, clean.rmsOut);
}

std::vector<FaultCase> nonFiniteCases()
{
    std::vector<FaultCase> cases;
    for (const Fault& fault : {Fault{"NaN", kNaN, 1}, Fault{"Infinity", kInf, 1}, Fault{"NaNRun", kNaN, 300},
                               Fault{"MinusInfinityRun", -kInf, 70}})
        for (float mix : {0.0f, 0.5f, 1.0f})
            cases.push_back ({fault, mix, true, 512});

    cases.push_back ({{"NaN", kNaN, 1}, 1.0f, false, 512});
    cases.push_back ({{"NaN", kNaN, 5}, 0.5f, true, 3});
    return cases;
}

INSTANTIATE_TEST_SUITE_P (VeltoNonFinite, NonFiniteInput, testing::ValuesIn (nonFiniteCases()), caseName);

void expectAllFinite (const Rendered& r)
{
    for (size_t i = 0; i < r.left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (r.left[i])) << "left sample " << i;
        ASSERT_TRUE (std::isfinite (r.right[i])) << "right sample " << i;
    }
    for (size_t b = 0; b < r.rmsOut.size(); ++b)
    {
        ASSERT_TRUE (std::isfinite (r.rmsIn[b])) << "block " << b;
        ASSERT_TRUE (std::isfinite (r.rmsOut[b])) << "block " << b;
    }
}

class BurstNearFloatLimit : public testing::TestWithParam<FaultCase>
{
};

// Finite samples near the float limit overflow inside the chain. Every output sample and level
// stays finite regardless.
TEST_P (BurstNearFloatLimit, KeepsEverySampleAndLevelFinite)
{
    expectAllFinite (renderFaultyAndSilenced (GetParam()).first);
}

// A run of them overflows the chain's state, which must not stay there: from the block after the
// one that reads the run out of the delay line (up to about 10 ms after it went in, with wow),
// the output carries the music at its level again.
class OverflowingBurst : public testing::TestWithParam<FaultCase>
{
};

TEST_P (OverflowingBurst, LeavesTheEngineWithinABlock)
{
    const auto& c = GetParam();
    const auto [faulty, clean] = renderFaultyAndSilenced (c);
    const int lastRead = (c.stereo ? kRightFaultAt : kLeftFaultAt) + c.fault.length + (int)(0.012 * kRate);
    const int firstClear = (lastRead / c.blockSize + 1) * c.blockSize;
    constexpr int window = 480;

    for (int start = firstClear; start + window <= (int)faulty.left.size(); start += window)
    {
        for (int channel = 0; channel < (c.stereo ? 2 : 1); ++channel)
        {
            const auto& out = channel == 0 ? faulty.left : faulty.right;
            const auto& reference = channel == 0 ? clean.left : clean.right;
            const double ratio = rms (out.data() + start, window) / rms (reference.data() + start, window);
            ASSERT_NEAR (ratio, 1.0, 0.3) << "channel " << channel << ", window at " << start;
        }
    }
}

constexpr Fault kFloatMaxRun{"FloatMaxRun", FLT_MAX, 64};

std::vector<FaultCase> overflowCases()
{
    std::vector<FaultCase> cases;
    for (float mix : {0.0f, 0.5f, 1.0f})
        cases.push_back ({kFloatMaxRun, mix, true, 512});

    cases.push_back ({kFloatMaxRun, 1.0f, false, 256});
    cases.push_back ({kFloatMaxRun, 1.0f, true, 3});
    return cases;
}

// Single samples near the limit as well; the compressor may hold them for a while, as it would.
std::vector<FaultCase> burstCases()
{
    auto cases = overflowCases();
    for (const Fault& fault : {Fault{"NearFloatMax", 0.9f * FLT_MAX, 1}, Fault{"FloatMax", FLT_MAX, 1}})
        for (float mix : {0.0f, 0.5f, 1.0f})
            cases.push_back ({fault, mix, true, 512});
    return cases;
}

// Every state of both channels, finite or not.
bool everyStateFinite (const brindle::ChannelState& channel)
{
    for (float x : {channel.headBump.lowPass, channel.compressor.envelope, channel.saturator.previous,
                    channel.saturator.magnetisation, channel.dcBlocker.in, channel.dcBlocker.out, channel.hiss.shaped,
                    channel.hfLoss.lowPass})
        if (!std::isfinite (x))
            return false;
    const auto finite = [] (float x) { return std::isfinite (x); };
    const brindle::OS4& os = channel.oversampler;
    return std::all_of (std::begin (os.upHistory), std::end (os.upHistory), finite) &&
           std::all_of (std::begin (os.downHistory), std::end (os.downHistory), finite);
}

// The guard looks at a few of the states only; whatever overflowed, no state is left non-finite
// when a block ends, at any block size and in either channel.
class OverflowedState : public testing::TestWithParam<FaultCase>
{
};

TEST_P (OverflowedState, NeverOutlastsTheBlock)
{
    const auto& c = GetParam();
    auto left = music (1), right = music (2);
    insert (left, kLeftFaultAt, c.fault);
    insert (right, kRightFaultAt, c.fault, -1.0f);
    auto engine = preparedEngine (kRate, {0.25f, 0.0f, c.mix, 1.0f, 2});
    for (int start = 0; start < (int)left.size(); start += c.blockSize)
    {
        const int n = std::min (c.blockSize, (int)left.size() - start);
        engine.process (left.data() + start, c.stereo ? right.data() + start : nullptr, n);
        for (int channel = 0; channel < (c.stereo ? 2 : 1); ++channel)
            ASSERT_TRUE (everyStateFinite (engine.state().channels[(size_t)channel]))
                << "channel " << channel << ", block at " << start;
    }
}

std::vector<FaultCase> overflowedStateCases()
{
    std::vector<FaultCase> cases;
    for (const Fault& fault :
         {kFloatMaxRun, Fault{"NearFloatMaxRun", 0.5f * FLT_MAX, 16}, Fault{"FloatMax", FLT_MAX, 1}})
        for (int blockSize : {1, 3, 512})
            for (bool stereo : {true, false})
                cases.push_back ({fault, 1.0f, stereo, blockSize});
    return cases;
}

INSTANTIATE_TEST_SUITE_P (VeltoNonFinite, BurstNearFloatLimit, testing::ValuesIn (burstCases()), caseName);
INSTANTIATE_TEST_SUITE_P (VeltoNonFinite, OverflowedState, testing::ValuesIn (overflowedStateCases()), caseName);
INSTANTIATE_TEST_SUITE_P (VeltoNonFinite, OverflowingBurst, testing::ValuesIn (overflowCases()), caseName);

} // namespace

/*
 * Checks the engine's audio path at 48 kHz: where an impulse lands with the clean setting, the
 * small-signal gain at two frequencies, what level is left once loud noise gives way to silence,
 * and whether wobble alone makes a mono source differ between channels. Each test prepares a fresh
 * engine, so no state carries between tests, and it reads levels() only after its last block.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace
{

using namespace enginetest;

// Chrome, nothing worn, no wobble, no drive: a clean delay, the head bump, a DC blocker and a
// 15 kHz low-pass.
const Controls kClean { 0.0f, 0.0f, 1.0f, 0.0f, 1 };

TEST (VeltoSignal, CleanSettingDelaysByEightMillisecondsPlusTheOversampler)
{
    auto engine = preparedEngine (48000.0, kClean);
    std::vector<float> x (1000, 0.0f);
    // A small impulse keeps the saturator in its nearly linear region, so the output peak marks
    // the delay and not distortion.
    x[0] = 0.01f;

    engine.process (x.data(), nullptr, 1000);

    const auto peak = std::max_element (x.begin(), x.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    // 8 ms at 48 kHz is 384 samples and the oversampler adds 15, so the largest magnitude must sit
    // at index 399. Only the 384 samples before the delay itself have to be exactly zero.
    EXPECT_EQ (peak - x.begin(), 384 + 15);
    EXPECT_TRUE (std::all_of (x.begin(), x.begin() + 384, [] (float v) { return v == 0.0f; }));
}

struct GainCase
{
    double hz;
    double gain;
    double tolerance;
};

void PrintTo (const GainCase& c, std::ostream* os)
{
    *os << c.hz << " Hz";
}

class VeltoCleanGain : public ::testing::TestWithParam<GainCase>
{
};

TEST_P (VeltoCleanGain, SmallSignalGainMatchesTheChain)
{
    const int n = 48000;
    auto engine = preparedEngine (48000.0, kClean);
    const auto input = sine (n, GetParam().hz, 48000.0, 0.01f);
    auto output = input;

    processInBlocks (engine, output, nullptr, { 512 });

    // Compare the last half second, long after the DC blocker and head bump have settled.
    const int from = n / 2;
    // The test compares a ratio of RMS values, so the tolerance is absolute on the gain: the 30 Hz
    // case accepts 1.2272 plus or minus 0.03.
    EXPECT_NEAR (rms (output.data() + from, n - from) / rms (input.data() + from, n - from), GetParam().gain,
                 GetParam().tolerance);
}

// 1.04 through the saturator's make-up; below about 110 Hz the head bump adds 0.18 on top.
INSTANTIATE_TEST_SUITE_P (Frequencies, VeltoCleanGain,
                          ::testing::Values (GainCase { 1000.0, 1.04, 0.01 }, GainCase { 30.0, 1.04 * 1.18, 0.03 }),
                          [] (const auto& test) { return "hz" + std::to_string ((int) test.param.hz); });

struct TailCase
{
    const char* name;
    float wear;
    float minLevel;
    float maxLevel;
};

void PrintTo (const TailCase& c, std::ostream* os)
{
    *os << c.name;
}

class VeltoSilenceAfterAudio : public ::testing::TestWithParam<TailCase>
{
};

TEST_P (VeltoSilenceAfterAudio, TailRingsOutLeavingOnlyHiss)
{
    auto engine = preparedEngine (48000.0, { 0.25f, GetParam().wear, 1.0f, 0.0f, 0 });
    auto loud = noise (24000, 0.8f, 71);
    processInBlocks (engine, loud, nullptr, { 512 });

    std::vector<float> silence (512, 0.0f);
    engine.process (silence.data(), nullptr, 512);
    EXPECT_GT (engine.levels().output, 0.01f) << "delay-line and filter tail";

    // 300 blocks of 512 are 153 600 samples, 3.2 seconds at 48 kHz.
    for (int block = 0; block < 300; ++block)
    {
        // process works in place and leaves the last output in the buffer, so the buffer must be
        // zeroed again before each block.
        std::fill (silence.begin(), silence.end(), 0.0f);
        engine.process (silence.data(), nullptr, 512);
    }
    // In the reference model hiss is scaled by 0.0008 times wear squared. A fresh tape therefore
    // decays to near silence, while a worn one keeps a floor of hiss.
    EXPECT_GE (engine.levels().output, GetParam().minLevel);
    EXPECT_LE (engine.levels().output, GetParam().maxLevel);
}

INSTANTIATE_TEST_SUITE_P (Wear, VeltoSilenceAfterAudio,
                          ::testing::Values (TailCase { "worn", 0.3f, 1e-6f, 1e-4f },
                                             TailCase { "fresh", 0.0f, 0.0f, 1e-9f }),
                          [] (const auto& test) { return std::string (test.param.name); });

TEST (VeltoSignal, WobbleDecorrelatesAMonoSourceFedToBothChannels)
{
    struct Case
    {
        Controls controls;
        bool expectDifferent;
    };
    // Wear is 0 in both cases, which in the reference model zeroes the hiss drawn per channel.
    // With no wobble the channels must then match bit for bit.
    for (const auto& c : { Case { { 0.25f, 0.0f, 1.0f, 0.0f, 0 }, true }, Case { { 0.0f, 0.0f, 1.0f, 0.0f, 0 }, false } })
    {
        auto engine = preparedEngine (48000.0, c.controls);
        auto left = noise (24000, 0.5f, 81);
        auto right = left;
        processInBlocks (engine, left, &right, { 512 });

        float largest = 0.0f;
        for (size_t i = 0; i < left.size(); ++i)
            largest = std::max (largest, std::abs (left[i] - right[i]));
        if (c.expectDifferent)
        {
            EXPECT_GT (largest, 1e-3f) << "wobble " << c.controls.wobble;
        }
        else
        {
            EXPECT_EQ (largest, 0.0f) << "wobble " << c.controls.wobble;
        }
    }
}

} // namespace

#include "Flutter.h"
#include "Modulation.h"
#include "Random.h"
#include "Velto.h"
#include "Wow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

namespace
{

using brindle::modulationConstants;

// Depths of one sample: wow and scrape in samples of delay, flutter as a fraction of amplitude.
struct ModulationDepths
{
    float wow;
    float scrape;
    float flutter;
};

// Advances the modulation sources by one sample and returns that sample's depths for its glided
// wobble `wob`.
ModulationDepths advanceModulation (brindle::ModulationSources& sources, float fs,
                                    const brindle::ModulationConstants& constants, float wob, int& countdown,
                                    std::uint32_t& rngState)
{
    sources.advance (constants, fs, countdown, rngState);
    return { brindle::wowDepth (sources.slowWander, wob, fs), brindle::scrapeDepth (sources.scrape, wob, fs),
             brindle::flutterDepth (sources.fastWander, wob) };
}

struct CountdownCase
{
    double rate;
    int period;
};

void PrintTo (const CountdownCase& c, std::ostream* os)
{
    *os << c.rate << " Hz";
}

class WanderCountdown : public ::testing::TestWithParam<CountdownCase>
{
};

TEST_P (WanderCountdown, RenewsTheTargetOnTheFirstSampleAndThenEveryPeriod)
{
    const int period = GetParam().period;
    brindle::Velto engine;
    engine.prepare (GetParam().rate);
    const auto& modulation = engine.state().modulation;

    std::vector<int> renewals;
    float previousTarget = modulation.sources.wanderTarget;
    for (int i = 0; i < 2 * period + period / 2; ++i)
    {
        float silence = 0.0f;
        engine.process (&silence, nullptr, 1);
        if (modulation.sources.wanderTarget != previousTarget)
            renewals.push_back (i);
        previousTarget = modulation.sources.wanderTarget;
        if (i == 0)
        {
            EXPECT_EQ (modulation.wanderCountdown, period);
        }
    }

    EXPECT_EQ (renewals, (std::vector<int> { 0, period, 2 * period }));
}

INSTANTIATE_TEST_SUITE_P (Rates, WanderCountdown,
                          ::testing::Values (CountdownCase { 44100.0, 2205 }, CountdownCase { 8000.0, 400 },
                                             CountdownCase { 48000.0, 2400 }),
                          [] (const auto& test) { return "rate" + std::to_string ((int) test.param.rate); });

class FullWobble : public ::testing::TestWithParam<double>
{
};

TEST_P (FullWobble, DelayTimeStaysWithinWowAndScrapeLimitsFarFromTheClamp)
{
    brindle::Velto engine;
    engine.prepare (GetParam());
    const float fs = engine.state().sampleRate;
    const auto constants = modulationConstants (fs);
    brindle::ModulationState modulation = engine.state().modulation;
    auto& sources = modulation.sources;

    float minDelay = 1e9f, maxDelay = -1e9f;
    for (int i = 0; i < (int) (10.0f * fs); ++i)
    {
        const auto depths = advanceModulation (sources, fs, constants, 1.0f, modulation.wanderCountdown, modulation.rng);
        for (float offset : { 0.0f, 0.9f })
        {
            const float d = std::sin (sources.wowPhase + offset) * depths.wow + constants.baseDelay + depths.scrape;
            minDelay = std::min (minDelay, d);
            maxDelay = std::max (maxDelay, d);
        }
        ASSERT_GE (sources.wowPhase, 0.0f);
        ASSERT_LE (sources.wowPhase, 2.0f * std::numbers::pi_v<float>);
        ASSERT_LE (std::abs (sources.scrape), 1.0f);
    }

    // 8 ms ± (2 ms · 1.3 + 0.08 ms)
    const float limit = (0.0026f + 0.00008f) * fs;
    EXPECT_GE (minDelay, 0.008f * fs - limit);
    EXPECT_LE (maxDelay, 0.008f * fs + limit);
    EXPECT_GT (minDelay, 0.005f * fs);
    EXPECT_LT (maxDelay, (float) engine.state().channels[0].delay.length - 2.0f - 0.1f * fs);
    // The wow really swings: well over 1 ms each way over ten seconds.
    EXPECT_LT (minDelay, 0.007f * fs);
    EXPECT_GT (maxDelay, 0.009f * fs);
}

INSTANTIATE_TEST_SUITE_P (Rates, FullWobble, ::testing::Values (8000.0, 48000.0, 96000.0),
                          [] (const auto& test) { return "rate" + std::to_string ((int) test.param); });

TEST (Modulation, DepthsAtQuarterWobbleAt48k)
{
    const auto constants = modulationConstants (48000.0f);
    brindle::ModulationState modulation;
    auto& sources = modulation.sources;

    for (int i = 0; i < 5000; ++i)
    {
        const auto d = advanceModulation (sources, 48000.0f, constants, 0.25f, modulation.wanderCountdown,
                                          modulation.rng);
        ASSERT_NEAR (d.wow, 24.0f * (1.0f + 0.3f * sources.slowWander), 1e-4f);
        ASSERT_NEAR (d.scrape, 0.96f * sources.scrape, 1e-5f);
        ASSERT_NEAR (d.flutter, 0.0025f * (1.0f + 0.4f * sources.fastWander), 1e-7f);
    }
    EXPECT_NE (sources.slowWander, 0.0f);
    EXPECT_NE (sources.fastWander, 0.0f);
}

TEST (Modulation, DrawOrderIsTargetFastWanderScrapeThenOneHissDrawPerChannel)
{
    brindle::Velto engine;
    engine.prepare (48000.0);
    const auto& state = engine.state();
    std::uint32_t expected = state.modulation.rng;
    const float target = brindle::nextRandom (expected);
    const float fast = brindle::nextRandom (expected);
    const float scrapeDraw = brindle::nextRandom (expected);
    const float hissLeft = brindle::nextRandom (expected);
    const float hissRight = brindle::nextRandom (expected);

    float left = 0.0f, right = 0.0f;
    engine.process (&left, &right, 1);

    const auto constants = modulationConstants (48000.0f);
    const float aHiss = 1.0f - std::exp (-2.0f * std::numbers::pi_v<float> * 2000.0f / 48000.0f);
    const auto& sources = state.modulation.sources;
    EXPECT_EQ (state.modulation.rng, expected);
    EXPECT_EQ (sources.wanderTarget, target);
    EXPECT_FLOAT_EQ (sources.slowWander, 0.0006f * target);
    EXPECT_FLOAT_EQ (sources.fastWander, 0.004f * fast);
    EXPECT_FLOAT_EQ (sources.scrape, scrapeDraw * (1.0f - constants.scrapeCoefficient));
    EXPECT_FLOAT_EQ (state.channels[0].hiss.shaped, aHiss * hissLeft);
    EXPECT_FLOAT_EQ (state.channels[1].hiss.shaped, aHiss * hissRight);

    // No target is due on the next sample: four draws in stereo, three in mono.
    for (int draws : { 4, 3 })
    {
        for (int i = 0; i < draws; ++i)
            brindle::nextRandom (expected);
        engine.process (&left, draws == 4 ? &right : nullptr, 1);
        EXPECT_EQ (state.modulation.rng, expected) << draws << " draws";
    }
}

TEST (Modulation, NoWobbleMeansNoDepthAtAll)
{
    const auto constants = modulationConstants (48000.0f);
    brindle::ModulationState modulation;

    for (int i = 0; i < 1000; ++i)
    {
        const auto d = advanceModulation (modulation.sources, 48000.0f, constants, 0.0f, modulation.wanderCountdown,
                                          modulation.rng);
        ASSERT_EQ (d.wow, 0.0f);
        ASSERT_EQ (d.scrape, 0.0f);
        ASSERT_EQ (d.flutter, 0.0f);
    }
}

} // namespace

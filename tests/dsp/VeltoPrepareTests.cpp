#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>

namespace
{

using namespace enginetest;

struct PrepareCase
{
    const char* name;
    double requested;
    float sampleRate;
    int delayLength;
};

void PrintTo (const PrepareCase& c, std::ostream* os)
{
    *os << c.name;
}

class VeltoPrepare : public ::testing::TestWithParam<PrepareCase>
{
};

TEST_P (VeltoPrepare, SetsRateDelayLinesAndOversamplers)
{
    const auto& c = GetParam();
    brindle::Velto engine;
    engine.prepare (c.requested);

    EXPECT_EQ (engine.sampleRate, c.sampleRate);
    EXPECT_EQ (engine.delayLength, c.delayLength);

    brindle::OS4 expected;
    const double fs = c.sampleRate;
    expected.design (4.0 * fs, std::min (0.45 * fs, 20000.0));
    for (const auto& channel : engine.ch)
    {
        EXPECT_EQ (channel.delay.size(), (size_t) c.delayLength);
        EXPECT_TRUE (std::equal (std::begin (expected.h), std::end (expected.h), std::begin (channel.os.h)));
    }
}

INSTANTIATE_TEST_SUITE_P (
    Rates, VeltoPrepare,
    ::testing::Values (PrepareCase { "44k1", 44100.0, 44100.0f, 5292 },
                       PrepareCase { "48k", 48000.0, 48000.0f, 5760 },
                       PrepareCase { "96k", 96000.0, 96000.0f, 11520 },
                       PrepareCase { "4k", 4000.0, 8000.0f, 960 },
                       PrepareCase { "zero", 0.0, 8000.0f, 960 },
                       PrepareCase { "negative", -48000.0, 8000.0f, 960 },
                       PrepareCase { "nan", std::numeric_limits<double>::quiet_NaN(), 8000.0f, 960 },
                       PrepareCase { "infinite", std::numeric_limits<double>::infinity(), 1536000.0f, 184320 }),
    [] (const auto& test) { return std::string (test.param.name); });

TEST (VeltoPrepare, ClearsSignalStateButKeepsTheGeneratorAndTheControls)
{
    const Controls controls { 0.7f, 0.9f, 0.6f, 0.4f, 2 };
    auto engine = preparedEngine (48000.0, controls);
    auto left = noise (3000, 0.8f, 1), right = noise (3000, 0.8f, 2);
    engine.process (left.data(), right.data(), 3000);
    const auto rngBefore = engine.rng;

    engine.prepare (44100.0);

    EXPECT_EQ (engine.rng, rngBefore);
    EXPECT_EQ (engine.wobble, controls.wobble);
    EXPECT_EQ (engine.wear, controls.wear);
    EXPECT_EQ (engine.mix, controls.mix);
    EXPECT_EQ (engine.drive, controls.drive);
    EXPECT_EQ (engine.tape, controls.tape);

    for (float v : { engine.wowPhase, engine.flutterPhase, engine.slowWander, engine.fastWander, engine.wanderTarget,
                     engine.scrape, engine.rmsIn, engine.rmsOut })
        EXPECT_EQ (v, 0.0f);
    EXPECT_EQ (engine.wanderCountdown, 0);
    for (float v : { engine.lastWobble, engine.lastWear, engine.lastMix, engine.lastDrive })
        EXPECT_EQ (v, -1.0f);

    for (const auto& c : engine.ch)
    {
        EXPECT_TRUE (std::all_of (c.delay.begin(), c.delay.end(), [] (float v) { return v == 0.0f; }));
        for (float v : { c.hfState, c.bumpState, c.envelope, c.hissState, c.dcIn, c.dcOut, c.satPrev, c.hysteresis })
            EXPECT_EQ (v, 0.0f);
        EXPECT_EQ (c.writePos, 0);
        EXPECT_EQ (c.os.upPos, 0);
        EXPECT_EQ (c.os.downPos, 0);
        EXPECT_TRUE (std::all_of (std::begin (c.os.downHistory), std::end (c.os.downHistory),
                                  [] (float v) { return v == 0.0f; }));
    }
}

TEST (VeltoPrepare, UnpreparedEngineLeavesTheAudioAlone)
{
    brindle::Velto engine;
    auto left = noise (64, 0.5f, 3);
    const auto original = left;

    engine.process (left.data(), nullptr, 64);

    EXPECT_EQ (left, original);
    EXPECT_EQ (engine.rmsIn, 0.0f);
    EXPECT_EQ (engine.rmsOut, 0.0f);
}

} // namespace

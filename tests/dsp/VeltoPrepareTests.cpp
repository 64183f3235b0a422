/*
 * Tests `Velto::prepare` and `reset`: the rate and buffer sizes prepare settles on, the state it
 * clears and what it keeps, how reset matches prepare at the same rate, and that nothing worked
 * out at an old rate survives a new one. Each test builds an engine with `preparedEngine` or
 * default construction and runs noise through `process`. It then compares `state()` fields, levels
 * or output buffers exactly.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>

namespace
{

using namespace enginetest;

// One row per requested rate. `requested` goes to `prepare`, `sampleRate` is the rate `state()`
// must report, and `delayLength` is 0.12 s of that rate in every row, e.g. 48000 × 0.12 = 5760 and
// 8000 × 0.12 = 960.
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

// Checks the rate, each channel's delay length and buffer size, and that each channel's
// oversampler coefficients equal those of an OS4 designed independently for the same rate.
TEST_P (VeltoPrepare, SetsRateDelayLinesAndOversamplers)
{
    const auto& c = GetParam();
    brindle::Velto engine;
    engine.prepare (c.requested);

    const auto& state = engine.state();
    EXPECT_EQ (state.sampleRate, c.sampleRate);

    brindle::OS4 expected;
    const double fs = c.sampleRate;
    // The reference design runs at four times the rate, with its cutoff at 0.45 of the rate but at
    // most 20 kHz. At 44.1 kHz that is 19845 Hz; at 48 kHz, 21600 is capped to 20000. The
    // coefficients must match bit for bit.
    expected.design (4.0 * fs, std::min (0.45 * fs, 20000.0));
    for (const auto& channel : state.channels)
    {
        EXPECT_EQ (channel.delay.length, c.delayLength);
        EXPECT_EQ (channel.delay.samples.size(), (size_t) c.delayLength);
        EXPECT_TRUE (std::equal (std::begin (expected.h), std::end (expected.h), std::begin (channel.oversampler.h)));
    }
}

// Requests under 8 kHz, zero, negative and NaN are all expected to land on 8000 Hz, and infinity
// on 1536000 Hz, with the delay sized from that landed rate.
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

// Runs a noisy block so that state, levels and the generator are all non-initial. Then re-prepares
// at another rate and checks that only the generator and the controls survive.
TEST (VeltoPrepare, ClearsSignalStateButKeepsTheGeneratorAndTheControls)
{
    const Controls controls { 0.7f, 0.9f, 0.6f, 0.4f, 2 };
    auto engine = preparedEngine (48000.0, controls);
    auto left = noise (3000, 0.8f, 1), right = noise (3000, 0.8f, 2);
    engine.process (left.data(), right.data(), 3000);
    // Captured after processing, so the comparison shows `prepare` keeps an advanced generator
    // rather than reseeding it.
    const auto rngBefore = engine.state().modulation.rng;

    engine.prepare (44100.0);

    const auto& state = engine.state();
    EXPECT_EQ (state.modulation.rng, rngBefore);
    EXPECT_EQ (engine.controls.wobble, controls.wobble);
    EXPECT_EQ (engine.controls.wear, controls.wear);
    EXPECT_EQ (engine.controls.mix, controls.mix);
    EXPECT_EQ (engine.controls.drive, controls.drive);
    EXPECT_EQ (engine.controls.tape, controls.tape);

    const auto& sources = state.modulation.sources;
    for (float v : { sources.wowPhase, sources.flutterPhase, sources.slowWander, sources.fastWander,
                     sources.wanderTarget, sources.scrape, engine.levels().input, engine.levels().output })
        EXPECT_EQ (v, 0.0f);
    EXPECT_EQ (state.modulation.wanderCountdown, 0);
    // With `hasReached` false, the first block after `prepare` starts at the targets instead of
    // gliding from values reached at the old rate.
    EXPECT_FALSE (state.controls.hasReached) << "the next block has nothing to glide from";

    for (const auto& c : state.channels)
    {
        EXPECT_TRUE (std::all_of (c.delay.samples.begin(), c.delay.samples.end(), [] (float v) { return v == 0.0f; }));
        for (float v : { c.hfLoss.lowPass, c.headBump.lowPass, c.compressor.envelope, c.hiss.shaped, c.dcBlocker.in,
                         c.dcBlocker.out, c.saturator.previous, c.saturator.magnetisation })
            EXPECT_EQ (v, 0.0f);
        EXPECT_EQ (c.delay.writePos, 0);
        EXPECT_EQ (c.oversampler.upPos, 0);
        EXPECT_EQ (c.oversampler.downPos, 0);
        EXPECT_TRUE (std::all_of (std::begin (c.oversampler.downHistory), std::end (c.oversampler.downHistory),
                                  [] (float v) { return v == 0.0f; }));
    }
}

// Reset is prepare without the sizing: after the same history, both engines give the same samples,
// the generator included (neither restarts it).
TEST (VeltoPrepare, ResetStartsOverAsPrepareAtTheSameRateDoes)
{
    // Both engines share controls and input history, so any later difference can only come from
    // `reset` versus `prepare`.
    const Controls controls{0.7f, 0.9f, 0.6f, 0.4f, 2};
    auto reset = preparedEngine (48000.0, controls);
    auto prepared = preparedEngine (48000.0, controls);

    for (auto* engine : {&reset, &prepared})
    {
        auto left = noise (3000, 0.8f, 1), right = noise (3000, 0.8f, 2);
        engine->process (left.data(), right.data(), 3000);
    }

    reset.reset();
    prepared.prepare (48000.0);

    auto resetLeft = noise (2000, 0.5f, 3), resetRight = noise (2000, 0.5f, 4);
    auto preparedLeft = resetLeft, preparedRight = resetRight;
    reset.process (resetLeft.data(), resetRight.data(), 2000);
    prepared.process (preparedLeft.data(), preparedRight.data(), 2000);

    EXPECT_EQ (resetLeft, preparedLeft);
    EXPECT_EQ (resetRight, preparedRight);
    // Equal generators after 2000 further samples show that both calls leave it running from the
    // same point.
    EXPECT_EQ (reset.state().modulation.rng, prepared.state().modulation.rng);
}

// What the engine works out from the rate and the held controls must not outlive a new rate: two
// engines that ran at 48 kHz with different controls (one with those it keeps) agree at 44.1 kHz.
TEST (VeltoPrepare, ANewRateForgetsWhatTheOldOneWorkedOut)
{
    // `kept` differs from `other` in every field, so a value derived from `other`'s controls that
    // survived `prepare` would show up in the output.
    const Controls kept { 0.5f, 0.8f, 0.9f, 0.6f, 1 };
    auto same = preparedEngine (48000.0, kept);
    auto other = preparedEngine (48000.0, Controls { 0.2f, 0.1f, 0.5f, 0.0f, 2 });
    for (auto* engine : { &same, &other })
    {
        auto left = noise (500, 0.8f, 1), right = noise (500, 0.8f, 2);
        engine->process (left.data(), right.data(), 500);
        engine->prepare (44100.0);
        // `prepare` keeps the controls, so `other` must be given `kept` explicitly for the two
        // engines to be comparable.
        engine->controls = kept;
    }

    auto sameLeft = noise (700, 0.6f, 3), sameRight = noise (700, 0.6f, 4);
    auto otherLeft = sameLeft, otherRight = sameRight;
    same.process (sameLeft.data(), sameRight.data(), 700);
    other.process (otherLeft.data(), otherRight.data(), 700);

    EXPECT_EQ (sameLeft, otherLeft);
    EXPECT_EQ (sameRight, otherRight);
}

// Without `prepare`, `process` must pass the buffer through untouched and report zero levels.
TEST (VeltoPrepare, UnpreparedEngineLeavesTheAudioAlone)
{
    brindle::Velto engine;
    auto left = noise (64, 0.5f, 3);
    const auto original = left;

    engine.process (left.data(), nullptr, 64);

    EXPECT_EQ (left, original);
    EXPECT_EQ (engine.levels().input, 0.0f);
    EXPECT_EQ (engine.levels().output, 0.0f);
}

} // namespace

/*
 * Tests `Velto::process`: the glide of a changed control across the next block, mix zero as a
 * bit-exact dry path, calls with nothing to process, and mono handling, including one buffer
 * aliased for both channels. It also tests block RMS levels, independence of the output from how
 * the stream is cut into blocks, even across resets, rate changes and mono/stereo switches,
 * determinism, and clamping of the tape index. Engines come from `preparedEngine` and run through
 * `process` or `processInBlocks`. Most checks compare buffers or state exactly.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace
{

using namespace enginetest;

// Non-zero only on every eighth sample; elsewhere the output is mix · wet alone.
std::vector<float> sparseNoise (int n, std::uint32_t seed)
{
    // Keeps samples 0, 8, 16 and so on, and zeroes the seven between each pair, so the dry signal
    // vanishes there.
    auto v = noise (n, 0.5f, seed);
    for (int i = 0; i < n; ++i)
        if (i % 8 != 0)
            v[(size_t) i] = 0.0f;
    return v;
}

// Checks the first block at mix 0.3 exactly, then the second block gliding linearly from 0.3 to
// 0.8, using a fully wet twin fed the same input for the wet sample.
TEST (VeltoProcess, FirstBlockUsesTheTargetsThenTheNextBlockGlidesToTheNewOne)
{
    // The wet path does not depend on mix, so a fully wet twin gives the wet sample; without
    // wobble the flutter factor is exactly 1.
    auto wetTwin = preparedEngine (48000.0, { 0.0f, 0.3f, 1.0f, 0.0f, 0 });
    auto engine = preparedEngine (48000.0, { 0.0f, 0.3f, 0.3f, 0.0f, 0 });

    const int first = 2000, second = 1000;
    auto input = sparseNoise (first + second, 7);
    auto wet = input, out = input;

    wetTwin.process (wet.data(), nullptr, first);
    engine.process (out.data(), nullptr, first);
    for (int i = 0; i < first; ++i)
    {
        // Only where the dry input is zero can the output be checked against the wet sample alone.
        if (i % 8 != 0)
        {
            // Exact equality, not a tolerance: with no dry part, the first block must scale the
            // wet sample by the target mix directly.
            ASSERT_EQ (out[(size_t) i], 0.3f * wet[(size_t) i]) << "sample " << i;
        }
    }

    engine.controls.mix = 0.8f;
    // The twin keeps processing too, so its wet path stays in step with the engine for the glide
    // block.
    wetTwin.process (wet.data() + first, nullptr, second);
    engine.process (out.data() + first, nullptr, second);
    for (int i = 0; i < second; ++i)
    {
        const size_t at = (size_t) (first + i);
        // Skips dry samples and near-zero wet samples, where the ratio would be meaningless or
        // badly conditioned.
        if (at % 8 == 0 || std::abs (wet[at]) < 1e-6f)
            continue;
        // The glide reaches the new value on the block's last sample. At i = 499 the mix is 0.3 +
        // 0.5 × 500/1000 = 0.55, and at i = 999 it is 0.8.
        const float expectedMix = 0.3f + 0.5f * (float) (i + 1) / (float) second;
        ASSERT_NEAR (out[at] / wet[at], expectedMix, 1e-4f) << "glide sample " << i;
    }
    EXPECT_NEAR (out.back() / wet.back(), 0.8f, 1e-4f);
    // After the glide, the reached mix is exactly the target, so a following block would not glide
    // again.
    EXPECT_EQ (engine.state().controls.reached.mix, 0.8f);
}

// At mix zero the output must equal the input bit for bit. Non-zero `hfLoss` state in both
// channels shows the wet path still ran.
TEST (VeltoProcess, MixZeroReturnsTheInputExactlyWhileTheWetPathRuns)
{
    auto engine = preparedEngine (48000.0, { 0.25f, 0.3f, 0.0f, 0.5f, 1 });
    auto left = noise (1536, 0.9f, 11), right = noise (1536, 0.9f, 12);
    const auto originalLeft = left, originalRight = right;

    processInBlocks (engine, left, &right, { 512 });

    EXPECT_EQ (left, originalLeft);
    EXPECT_EQ (right, originalRight);
    EXPECT_NE (engine.state().channels[0].hfLoss.lowPass, 0.0f);
    EXPECT_NE (engine.state().channels[1].hfLoss.lowPass, 0.0f);
}

// A call that must do nothing: zero or negative sample counts, or a null left pointer.
struct EmptyCall
{
    const char* name;
    bool withLeft;
    int numSamples;
};

void PrintTo (const EmptyCall& c, std::ostream* os)
{
    *os << c.name;
}

class VeltoEmptyCall : public ::testing::TestWithParam<EmptyCall>
{
};

// A stereo block first makes the levels non-zero. The empty call must then reset them to zero and
// leave the buffers and every compared state unchanged.
TEST_P (VeltoEmptyCall, ReportsZeroLevelsAndTouchesNothing)
{
    auto engine = preparedEngine (48000.0);
    auto left = noise (256, 0.5f, 5), right = noise (256, 0.5f, 6);
    engine.process (left.data(), right.data(), 256);
    ASSERT_GT (engine.levels().input, 0.0f);

    // A full copy of the engine, so the state after the empty call can be compared field by field.
    const brindle::Velto before = engine;
    const auto leftBefore = left, rightBefore = right;

    engine.process (GetParam().withLeft ? left.data() : nullptr, right.data(), GetParam().numSamples);

    EXPECT_EQ (engine.levels().input, 0.0f);
    EXPECT_EQ (engine.levels().output, 0.0f);
    EXPECT_EQ (left, leftBefore);
    EXPECT_EQ (right, rightBefore);
    const auto& now = engine.state();
    const auto& then = before.state();
    EXPECT_EQ (now.modulation.rng, then.modulation.rng);
    EXPECT_EQ (now.modulation.wanderCountdown, then.modulation.wanderCountdown);
    EXPECT_EQ (now.modulation.sources.wowPhase, then.modulation.sources.wowPhase);
    EXPECT_EQ (now.controls.reached.mix, then.controls.reached.mix);
    for (size_t c = 0; c < 2; ++c)
    {
        EXPECT_EQ (now.channels[c].delay.writePos, then.channels[c].delay.writePos);
        EXPECT_EQ (now.channels[c].hfLoss.lowPass, then.channels[c].hfLoss.lowPass);
        EXPECT_EQ (now.channels[c].delay.samples, then.channels[c].delay.samples);
    }
}

INSTANTIATE_TEST_SUITE_P (Calls, VeltoEmptyCall,
                          ::testing::Values (EmptyCall { "zeroSamples", true, 0 },
                                             EmptyCall { "negativeSamples", true, -16 },
                                             EmptyCall { "noLeftChannel", false, 256 }),
                          [] (const auto& test) { return std::string (test.param.name); });

// Compares every listed field exactly. The oversampler is compared byte for byte with `memcmp`, so
// it differs on any byte of the object's representation.
bool sameChannelState (const brindle::ChannelState& a, const brindle::ChannelState& b)
{
    return a.delay.samples == b.delay.samples && a.delay.writePos == b.delay.writePos
           && a.hfLoss.lowPass == b.hfLoss.lowPass && a.headBump.lowPass == b.headBump.lowPass
           && a.compressor.envelope == b.compressor.envelope && a.hiss.shaped == b.hiss.shaped
           && a.dcBlocker.in == b.dcBlocker.in && a.dcBlocker.out == b.dcBlocker.out
           && a.saturator.previous == b.saturator.previous && a.saturator.magnetisation == b.saturator.magnetisation
           && std::memcmp (&a.oversampler, &b.oversampler, sizeof (brindle::OS4)) == 0;
}

// A stereo block first gives the second channel non-trivial state. The following mono blocks must
// leave it exactly as it was.
TEST (VeltoProcess, MonoUsesOnlyTheFirstChannel)
{
    auto engine = preparedEngine (48000.0);
    auto left = noise (512, 0.5f, 21), right = noise (512, 0.5f, 22);
    engine.process (left.data(), right.data(), 512);
    const auto secondChannel = engine.state().channels[1];

    auto mono = noise (2048, 0.5f, 23);
    const auto input = mono;
    processInBlocks (engine, mono, nullptr, { 300 });

    EXPECT_TRUE (sameChannelState (engine.state().channels[1], secondChannel));
    EXPECT_NE (mono, input);
    // 2048 = 6 × 300 + 248, so the last block is 248 samples, and the input level is the RMS of
    // just those samples.
    EXPECT_NEAR (engine.levels().input, rms (input.data() + 2048 - 248, 248), 1e-6);
}

// A caller that hands the same buffer for both channels has one signal: it is processed as mono,
// exactly as with a null right pointer, and the second channel's state is left alone.
TEST (VeltoProcess, TheSameBufferForBothChannelsIsProcessedAsMono)
{
    auto aliased = preparedEngine (48000.0, { 0.6f, 0.7f, 0.5f, 0.4f, 1 });
    auto mono = preparedEngine (48000.0, { 0.6f, 0.7f, 0.5f, 0.4f, 1 });
    // Taken before any processing, so the test shows that an aliased call never writes the second
    // channel's state.
    const auto secondChannel = aliased.state().channels[1];

    auto shared = noise (4096, 0.5f, 24);
    auto expected = shared;
    for (int start = 0; start < 4096; start += 512)
    {
        // The same pointer for both channels. The output must match the mono engine sample for
        // sample, with equal levels per block.
        aliased.process (shared.data() + start, shared.data() + start, 512);
        mono.process (expected.data() + start, nullptr, 512);
        ASSERT_EQ (aliased.levels().output, mono.levels().output) << "block at " << start;
    }

    EXPECT_EQ (shared, expected);
    EXPECT_TRUE (sameChannelState (aliased.state().channels[1], secondChannel));
}

// Both levels are one RMS over the block's samples of both channels together, 2000 values here,
// not an average of two per-channel RMS values.
TEST (VeltoProcess, LevelsAreTheBlockRmsOverBothChannels)
{
    auto engine = preparedEngine (48000.0);
    auto left = noise (1000, 0.8f, 31), right = noise (1000, 0.2f, 32);
    std::vector<float> both (left);
    both.insert (both.end(), right.begin(), right.end());
    const double inLevel = rms (both.data(), 2000);

    engine.process (left.data(), right.data(), 1000);
    // Refills `both` with the processed output for the output-level check.
    both.assign (left.begin(), left.end());
    both.insert (both.end(), right.begin(), right.end());

    EXPECT_NEAR (engine.levels().input, inLevel, 1e-6);
    EXPECT_NEAR (engine.levels().output, rms (both.data(), 2000), 1e-6);
}

struct SplitCase
{
    const char* name;
    bool stereo;
    std::vector<int> blockSizes;
};

void PrintTo (const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class VeltoBlockSplit : public ::testing::TestWithParam<SplitCase>
{
};

// Compares one 512-sample cut with the case's cut. With steady controls, any state carried wrongly
// between blocks would change the samples.
TEST_P (VeltoBlockSplit, SteadyControlsGiveTheSameOutputWhateverTheBlockSizes)
{
    const Controls controls { 0.8f, 0.6f, 0.7f, 0.5f, 2 };
    const int total = 4800;
    const auto left = noise (total, 0.7f, 41), right = noise (total, 0.7f, 42);

    auto run = [&] (const std::vector<int>& sizes)
    {
        auto engine = preparedEngine (48000.0, controls);
        auto l = left, r = right;
        processInBlocks (engine, l, GetParam().stereo ? &r : nullptr, sizes);
        // In mono, `r` stays the untouched input, so appending it is the same for both runs and
        // adds nothing to compare.
        l.insert (l.end(), r.begin(), r.end());
        return l;
    };

    EXPECT_EQ (run ({ 512 }), run (GetParam().blockSizes));
}

INSTANTIATE_TEST_SUITE_P (Splits, VeltoBlockSplit,
                          ::testing::Values (SplitCase { "monoSingleSamples", false, { 1 } },
                                             SplitCase { "monoIrregular", false, { 7, 300, 1, 64, 999 } },
                                             SplitCase { "stereoSingleSamples", true, { 1 } },
                                             SplitCase { "stereoIrregular", true, { 7, 300, 1, 64, 999 } },
                                             SplitCase { "stereoSixteens", true, { 16 } },
                                             SplitCase { "monoSixteens", false, { 16 } },
                                             SplitCase { "stereoShortSplits", true, { 16, 1, 3, 2, 16, 5, 64, 13, 4 } },
                                             SplitCase { "monoShortSplits", false, { 3, 16, 2, 1, 31, 8 } },
                                             SplitCase { "stereoOneBlock", true, { 4800 } }),
                          [] (const auto& test) { return std::string (test.param.name); });

// A stretch of one stream: what happens to the engine before it, its channels, and the block sizes it
// is cut into (cycled through).
struct Stretch
{
    // What is done to the engine before the stretch starts.
    enum class Before
    {
        nothing,
        reset,
        prepare44k,
        prepare48k
    } before;
    bool stereo;
    int length;
    std::vector<int> blockSizes;
};

struct StreamCase
{
    const char* name;
    std::vector<Stretch> stretches;
};

void PrintTo (const StreamCase& c, std::ostream* os)
{
    *os << c.name;
}

class VeltoMixedStream : public ::testing::TestWithParam<StreamCase>
{
};

// Whatever a block leaves behind for the next (the modulation included) must follow the stream
// across resets, new sample rates and changes between mono and stereo. Single samples leave nothing
// ahead of the stream, so they are the reference for both.
TEST_P (VeltoMixedStream, EachStretchGivesTheSamplesOfOneBlock)
{
    // Runs the stream three times: cut into single samples, as one block per stretch, and in the
    // given sizes. All three must agree exactly.
    const Controls controls { 0.8f, 0.6f, 0.7f, 0.5f, 2 };
    enum class Cut
    {
        singleSamples,
        wholeStretches,
        givenSizes
    };
    auto run = [&] (Cut cut)
    {
        auto engine = preparedEngine (48000.0, controls);
        std::vector<float> out;
        // Two seeds per stretch in the same order on every run, so all three cuts see identical
        // inputs.
        std::uint32_t seed = 71;
        for (const Stretch& stretch : GetParam().stretches)
        {
            using Before = Stretch::Before;
            // The reset or new rate applies before the stretch's first block, just as a host would
            // call it between blocks.
            if (stretch.before == Before::reset)
                engine.reset();
            else if (stretch.before != Before::nothing)
                engine.prepare (stretch.before == Before::prepare44k ? 44100.0 : 48000.0);
            auto l = noise (stretch.length, 0.7f, seed++), r = noise (stretch.length, 0.7f, seed++);
            const std::vector<int> sizes = cut == Cut::singleSamples    ? std::vector<int> { 1 }
                                           : cut == Cut::wholeStretches ? std::vector<int> { stretch.length }
                                                                        : stretch.blockSizes;
            processInBlocks (engine, l, stretch.stereo ? &r : nullptr, sizes);
            out.insert (out.end(), l.begin(), l.end());
            if (stretch.stereo)
                out.insert (out.end(), r.begin(), r.end());
        }
        return out;
    };

    const auto reference = run (Cut::singleSamples);
    EXPECT_EQ (run (Cut::wholeStretches), reference);
    EXPECT_EQ (run (Cut::givenSizes), reference);
}

using Before = Stretch::Before;
// These sizes sum to 721, so a 1500-sample stretch runs through the list more than twice and ends
// on a part of it.
const std::vector<int> kMixedSizes { 16, 1, 3, 512, 7, 64, 2, 100, 16 };

INSTANTIATE_TEST_SUITE_P (
    Streams, VeltoMixedStream,
    ::testing::Values (
        StreamCase { "aroundAReset",
                     { { Before::nothing, true, 1500, kMixedSizes }, { Before::reset, true, 1500, kMixedSizes } } },
        StreamCase { "aroundANewRate",
                     { { Before::nothing, true, 1500, kMixedSizes },
                       { Before::prepare44k, true, 1500, { 7, 16, 1, 64 } },
                       { Before::prepare48k, false, 900, kMixedSizes } } },
        StreamCase { "monoAndStereoInTurn",
                     { { Before::nothing, true, 700, kMixedSizes },
                       { Before::nothing, false, 700, { 16, 3, 1 } },
                       { Before::nothing, true, 700, { 64, 1, 16 } },
                       { Before::nothing, false, 700, kMixedSizes } } },
        StreamCase { "shortBlocksAfterLongOnes",
                     { { Before::nothing, true, 1024, { 512 } },
                       { Before::nothing, true, 20, { 1 } },
                       { Before::nothing, true, 600, { 300, 3, 16 } },
                       { Before::reset, true, 40, { 2, 1 } },
                       { Before::nothing, true, 600, { 64 } } } }),
    [] (const auto& test) { return std::string (test.param.name); });

// Two engines given the same control changes before each of six 1000-sample blocks must produce
// identical stereo output.
TEST (VeltoProcess, IdenticalEnginesGiveIdenticalOutput)
{
    auto a = preparedEngine (44100.0), b = preparedEngine (44100.0);
    auto la = noise (6000, 0.6f, 51), ra = noise (6000, 0.6f, 52);
    auto lb = la, rb = ra;

    for (int block = 0; block < 6; ++block)
    {
        // Block 3, for example, gets wobble 0.3, mix 0.7 and tape 0. Tape runs 0, 1, 2, 0, 1, 2.
        const Controls c { 0.1f * (float) block, 0.15f * (float) block, 1.0f - 0.1f * (float) block, 0.2f, block % 3 };
        setControls (a, c);
        setControls (b, c);
        a.process (la.data() + block * 1000, ra.data() + block * 1000, 1000);
        b.process (lb.data() + block * 1000, rb.data() + block * 1000, 1000);
    }

    EXPECT_EQ (la, lb);
    EXPECT_EQ (ra, rb);
}

// An index above the table must behave as index 2, and one below as index 0, bit for bit.
TEST (VeltoProcess, TapeIndexOutsideTheTableUsesTheNearestFormulation)
{
    for (const auto& [outside, nearest] : { std::pair { 5, 2 }, std::pair { -1, 0 } })
    {
        auto a = preparedEngine (48000.0, { 0.25f, 0.8f, 1.0f, 0.7f, outside });
        auto b = preparedEngine (48000.0, { 0.25f, 0.8f, 1.0f, 0.7f, nearest });
        auto la = noise (2048, 0.8f, 61);
        auto lb = la;
        a.process (la.data(), nullptr, 2048);
        b.process (lb.data(), nullptr, 2048);
        EXPECT_EQ (la, lb) << "tape " << outside;
    }
}

} // namespace

#include "EngineTestSupport.h"
#include "StudioOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>

namespace
{

using namespace enginetest;

struct LatencyCase
{
    double rate;
    int latency;
};

void PrintTo (const LatencyCase& c, std::ostream* os)
{
    *os << c.rate << " Hz";
}

class AlignedDryLatency : public ::testing::TestWithParam<LatencyCase>
{
};

// The delay line's 8 ms plus the oversampler's 15 samples, whole: 399 at 48 kHz.
TEST_P (AlignedDryLatency, IsTheWetPathsBaseDelayInWholeSamples)
{
    EXPECT_EQ (brindle::alignedDryLatency ((float) GetParam().rate), GetParam().latency);
}

// Where an impulse comes out at Mix 0 (exactly, at full height) and at Mix 100 (its peak, within three
// samples: the wet path's wobble and filters smear it), block sizes small and large alike.
TEST_P (AlignedDryLatency, IsWhereAnImpulseComesOut)
{
    const double rate = GetParam().rate;
    for (const int blockSize : { 1, 3, 16, 512 })
    {
        for (const float mix : { 0.0f, 1.0f })
        {
            Controls controls;
            controls.mix = mix;
            brindle::Velto engine;
            engine.options.alignDry = true;
            engine.prepare (rate);
            engine.controls = controls;

            std::vector<float> left ((size_t) (rate * 0.05), 0.0f);
            left[100] = 1.0f;
            processInBlocks (engine, left, nullptr, { blockSize });

            const auto peak = std::max_element (left.begin(), left.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
            const int at = (int) (peak - left.begin()) - 100;
            SCOPED_TRACE (::testing::Message() << "block " << blockSize << ", mix " << mix);
            if (mix == 0.0f)
            {
                EXPECT_EQ (at, GetParam().latency);
                EXPECT_EQ (*peak, 1.0f);
            }
            else
            {
                EXPECT_NEAR (at, GetParam().latency, 3);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, AlignedDryLatency,
                          ::testing::Values (LatencyCase { 44100.0, 368 }, LatencyCase { 48000.0, 399 },
                                             LatencyCase { 96000.0, 783 }, LatencyCase { 8000.0, 79 }),
                          [] (const auto& test) { return std::to_string ((int) test.param.rate); });

// Identical channels in give identical channels out once the transport is linked; unlinked, the
// wow's phase offset makes them differ.
TEST (LinkedWow, KeepsAMonoSourceMono)
{
    const Controls controls { 1.0f, 0.0f, 1.0f, 0.0f, 0 };
    for (const bool linked : { false, true })
    {
        brindle::Velto engine;
        engine.options.linkedWow = linked;
        engine.prepare (48000.0);
        engine.controls = controls;
        auto left = variedSignal (48000.0, 1.0, 5);
        auto right = left;
        processInBlocks (engine, left, &right, { 512 });
        EXPECT_EQ (left == right, linked) << (linked ? "linked" : "unlinked");
    }
}

struct SwitchCase
{
    const char* name;
    bool switchAlign;
    bool switchLink;
};

void PrintTo (const SwitchCase& c, std::ostream* os)
{
    *os << c.name;
}

class OptionSwitch : public ::testing::TestWithParam<SwitchCase>
{
protected:
    static constexpr double kRate = 48000.0;
    static constexpr int kLength = 48000;
    // On for this long, then off as long, and again; a boundary of every split below.
    static constexpr int kSwitchEvery = 4096;

    enum class Schedule
    {
        switching,
        alwaysOff,
        alwaysOn
    };

    // A low tone through Mix 50 with the wobble up, the chosen options switched on and off every
    // 85 ms (or held), block boundaries chosen by `sizes`.
    std::vector<float> run (const std::vector<int>& sizes, Schedule schedule = Schedule::switching) const
    {
        brindle::Velto engine;
        engine.prepare (kRate);
        engine.controls = { 0.6f, 0.0f, 0.5f, 0.0f, 1 };
        auto left = sine (kLength, 110.0, kRate, 0.5f);
        auto right = sine (kLength, 110.0, kRate, 0.5f);
        for (int start = 0, k = 0; start < kLength; ++k)
        {
            const bool on = schedule == Schedule::alwaysOn || (schedule == Schedule::switching && (start / kSwitchEvery) % 2 == 1);
            engine.options.alignDry = GetParam().switchAlign && on;
            engine.options.linkedWow = GetParam().switchLink && on;
            const int n = std::min (sizes[(size_t) k % sizes.size()], kLength - start);
            engine.process (left.data() + start, right.data() + start, n);
            start += n;
        }
        left.insert (left.end(), right.begin(), right.end());
        return left;
    }
};

// The fades are counted in samples, so splitting the stream differently changes nothing.
TEST_P (OptionSwitch, GivesTheSameSamplesWhateverTheBlockSizes)
{
    const auto whole = run ({ 512 });
    EXPECT_EQ (whole, run ({ 1 }));
    EXPECT_EQ (whole, run ({ 1, 3, 16, 100, 392 }));
}

// A switch fades: no step between neighbouring samples larger than with the options held off or on
// (the scrape's jitter makes those steps). Switched at once, the dry path would jump by the difference
// between the tone and its copy 8 ms earlier, and the right channel's delay by up to 50 samples.
TEST_P (OptionSwitch, DoesNotClick)
{
    auto largestSteps = [] (const std::vector<float>& out)
    {
        std::array<float, 2> largest {};
        for (int c = 0; c < 2; ++c)
            for (int i = 2400 + c * kLength; i < (c + 1) * kLength; ++i)
                largest[(size_t) c] = std::max (largest[(size_t) c], std::abs (out[(size_t) i] - out[(size_t) i - 1]));
        return largest;
    };
    const auto switched = largestSteps (run ({ 512 }));
    const auto off = largestSteps (run ({ 512 }, Schedule::alwaysOff));
    const auto on = largestSteps (run ({ 512 }, Schedule::alwaysOn));
    for (size_t c = 0; c < 2; ++c)
        EXPECT_LT (switched[c], 1.2f * std::max (off[c], on[c])) << "channel " << c;
}

INSTANTIATE_TEST_SUITE_P (Options, OptionSwitch,
                          ::testing::Values (SwitchCase { "alignDry", true, false }, SwitchCase { "linkedWow", false, true },
                                             SwitchCase { "both", true, true }),
                          [] (const auto& test) { return std::string (test.param.name); });

} // namespace

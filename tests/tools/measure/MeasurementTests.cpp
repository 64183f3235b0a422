#include "Measurements.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace measure;

namespace
{
const auto kPureDelay = testsignals::delayLine ([] (long) { return 399.0; });
const auto kClipper = testsignals::shaper ([] (double x) { return std::clamp (x, -0.5, 0.5); });

// Input level (dBFS) at which the clipper reaches 3 % THD, from its closed form.
double clipperMolDbfs()
{
    double low = 0.5, high = 2.0;
    for (int i = 0; i < 60; ++i)
    {
        const double mid = 0.5 * (low + high);
        (testsignals::clippedSineThd (mid, 0.5) < 0.03 ? low : high) = mid;
    }
    return 20.0 * std::log10 (high);
}
} // namespace

TEST (Measurements, PureDelayHasAFlatResponseAndNoDistortion)
{
    for (double hz : {20.0, 110.0, 1000.0, 7300.0, 20000.0})
        EXPECT_NEAR (frequencyResponseDb (kPureDelay, hz, -20.0), 0.0, 0.002) << hz;

    const auto p = distortionAt (kPureDelay, 0.0);
    EXPECT_NEAR (p.outputDbfs, 0.0, 0.001);
    EXPECT_LT (p.thdPercent, 1e-4);
    EXPECT_FALSE (maxOutputLevel (kPureDelay, 3.0, -30.0, 6.0).has_value());
}

TEST (Measurements, ClipperReachesItsKnownDistortionAndMaximumOutputLevel)
{
    for (double dbfs : {-3.0, 0.0, 6.0})
    {
        const double amplitude = std::pow (10.0, dbfs / 20.0);
        EXPECT_NEAR (distortionAt (kClipper, dbfs).thdPercent / (100.0 * testsignals::clippedSineThd (amplitude, 0.5)),
                     1.0, 0.02)
            << dbfs;
    }
    EXPECT_LT (distortionAt (kClipper, -10.0).thdPercent, 1e-4); // below the clip level

    const auto mol = maxOutputLevel (kClipper, 3.0, -30.0, 6.0);
    ASSERT_TRUE (mol.has_value());
    EXPECT_NEAR (mol->inputDbfs, clipperMolDbfs(), 0.02);
    EXPECT_NEAR (mol->thdPercent, 3.0, 0.01);
}

TEST (Measurements, ModulatedDelayGivesItsKnownWowAndFlutter)
{
    // Delay swinging by ±a samples at 4 Hz: speed error ±a·2π·4/48000, here ±0.3 %.
    const double swing = 0.003 * kSampleRate / (2.0 * std::numbers::pi * 4.0);
    const auto transport = testsignals::delayLine (
        [swing] (long n) { return 1000.0 + swing * std::sin (2.0 * std::numbers::pi * 4.0 * n / kSampleRate); });
    const auto r = wowFlutter (transport, -20.0);
    EXPECT_NEAR (r.figures.weightedPeak, 0.3, 0.003);
    EXPECT_NEAR (r.figures.weightedRms, 0.3 / std::sqrt (2.0), 0.003);
    EXPECT_NEAR (r.figures.unweightedPeak, 0.3, 0.003);

    const auto still = wowFlutter (kPureDelay, -20.0);
    EXPECT_LT (still.figures.weightedPeak, 1e-4);
}

TEST (Measurements, IdleNoiseReadsTonesAtTheirLevelAndWeighting)
{
    struct Case
    {
        double hz, amplitude, aWeightingDb;
    };
    for (const auto& c : {Case{1000.0, 0.01, 0.0}, Case{100.0, 0.1, -19.1}})
    {
        SCOPED_TRACE (c.hz);
        // A device that hums at a fixed level whatever comes in.
        const DeviceFactory hum = [c]
        {
            auto n = std::make_shared<long> (0);
            return Device (
                [c, n] (float* x, int count)
                {
                    for (int i = 0; i < count; ++i, ++*n)
                        x[i] =
                            (float)(c.amplitude * std::sin (2.0 * std::numbers::pi * c.hz * (double)*n / kSampleRate));
                });
        };
        const auto levels = idleNoise (hum);
        const double sineDbfs = 20.0 * std::log10 (c.amplitude);
        EXPECT_NEAR (levels.unweightedDbfs, sineDbfs, 0.01);
        EXPECT_NEAR (levels.aWeightedDbfs, sineDbfs + c.aWeightingDb, 0.06);
    }
    EXPECT_EQ (idleNoise (kPureDelay).aWeightedDbfs, -INFINITY);
}

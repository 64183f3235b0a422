#include "FrequencyDemodulator.h"
#include "WowFlutter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace measure;

namespace
{
constexpr double kRate = 48000.0, kTone = 3150.0;

// A 3150 Hz tone whose frequency swings by ±deviation (a fraction) at modulationHz.
std::vector<float> fmTone (double seconds, double deviation, double modulationHz)
{
    std::vector<float> v ((size_t)(seconds * kRate));
    const double index = deviation * kTone / modulationHz;
    for (size_t i = 0; i < v.size(); ++i)
    {
        const double t = (double)i / kRate;
        v[i] = (float)(0.1 * std::sin (2.0 * std::numbers::pi * kTone * t +
                                       index * std::sin (2.0 * std::numbers::pi * modulationHz * t)));
    }
    return v;
}

double fromDb (double db)
{
    return std::pow (10.0, db / 20.0);
}
} // namespace

TEST (WowFlutter, KnownFrequencyModulationGivesItsWeightedDeviation)
{
    // Weighted readings from the published curve's table points.
    const struct
    {
        double modulationHz, weightDb;
    } cases[] = {{0.8, -6.0}, {4.0, 0.0}, {20.0, -5.9}, {100.0, -17.3}};
    const double deviation = 0.005; // ±0.5 %
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.modulationHz);
        const auto track = demodulateTone (fmTone (14.2, deviation, c.modulationHz), kRate, kTone);
        const auto f = wowFlutterFigures (track);
        const double expectedPeak = 100.0 * deviation * fromDb (c.weightDb);
        EXPECT_NEAR (f.weightedPeak / expectedPeak, 1.0, 0.01);
        EXPECT_NEAR (f.weightedRms / (expectedPeak / std::sqrt (2.0)), 1.0, 0.01);
        if (c.modulationHz >= 4.0 && c.modulationHz <= 20.0) // well inside the unweighted band
        {
            EXPECT_NEAR (f.unweightedPeak / 0.5, 1.0, 0.01);
            EXPECT_NEAR (f.unweightedRms / (0.5 / std::sqrt (2.0)), 1.0, 0.01);
        }
    }
}

TEST (WowFlutter, SpectrumShowsTheModulationAtItsRateAndDepth)
{
    for (double modulationHz : {4.0, 20.0, 100.0})
    {
        SCOPED_TRACE (modulationHz);
        const auto lines = deviationSpectrum (demodulateTone (fmTone (14.2, 0.002, modulationHz), kRate, kTone), 200.0);
        ASSERT_FALSE (lines.empty());
        EXPECT_NEAR (lines.front().hz, 0.1, 1e-9);
        EXPECT_NEAR (lines.back().hz, 200.0, 1e-9);
        const auto peak = std::max_element (lines.begin(), lines.end(),
                                            [] (const auto& a, const auto& b) { return a.percent < b.percent; });
        EXPECT_NEAR (peak->hz, modulationHz, 1e-9);
        EXPECT_NEAR (peak->percent, 0.2, 0.002);
    }
}

TEST (WowFlutter, SteadyToneHasNoDeviation)
{
    const auto track = demodulateTone (fmTone (14.2, 0.0, 1.0), kRate, kTone);
    EXPECT_NEAR (track.rate, 1000.0, 0.0);
    const auto f = wowFlutterFigures (track);
    EXPECT_LT (f.weightedPeak, 1e-5);
    EXPECT_LT (f.unweightedPeak, 1e-4);
}

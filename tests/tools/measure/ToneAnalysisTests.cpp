#include "TestSignals.h"
#include "ToneAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace measure;

TEST (ToneAnalysis, FitFindsAmplitudeAndPhaseOnWindowsOfAnyLength)
{
    struct Case
    {
        double cyclesPerSample, amplitude, phase;
        int length;
    };
    // Non-whole numbers of periods, a low tone with fewer than three periods, an offset added.
    for (const auto& c : {Case{1000.0 / 48000, 0.3, 0.4, 4801}, Case{20.0 / 48000, 0.01, -2.0, 6000},
                          Case{15321.7 / 48000, 1.5, 1.0, 777}})
    {
        auto x = testsignals::sine (c.length, c.cyclesPerSample, c.amplitude, c.phase);
        for (float& v : x)
            v += 0.25f;
        const auto tone = fitTone (x, c.cyclesPerSample);
        EXPECT_NEAR (tone.amplitude / c.amplitude, 1.0, 1e-6) << c.cyclesPerSample;
        EXPECT_NEAR (std::remainder (tone.phase - c.phase, 2.0 * std::numbers::pi), 0.0, 1e-5);
    }
}

// Curves whose harmonics follow from trigonometric identities or the clipped sine's Fourier series.
TEST (ToneAnalysis, HarmonicsOfKnownCurvesMatchTheirClosedForms)
{
    struct Case
    {
        const char* name;
        std::function<double (double)> curve;
        double amplitude, expectedThd, expectedH2, expectedH3; // levels relative to the fundamental
        double tolerance;                                      // relative, on THD
    };
    const double a = 0.5;
    // x − x³/3 for a·sin: fundamental a − a³/4, third harmonic a³/12 (sin³ = (3 sin − sin 3)/4).
    const double cubicH3 = (a * a * a / 12) / (a - a * a * a / 4);
    // x + 0.2 x²: second harmonic 0.1 a² (sin² = (1 − cos 2)/2), fundamental a.
    const double squareH2 = 0.1 * a * a / a;
    const Case cases[] = {
        {"cubic", [] (double x) { return x - x * x * x / 3; }, a, cubicH3, 0.0, cubicH3, 1e-5},
        {"square law", [] (double x) { return x + 0.2 * x * x; }, a, squareH2, squareH2, 0.0, 1e-5},
        // Sampled, the clipper's higher harmonics fold back; beyond the 20th they are not counted.
        {"clipper", [] (double x) { return std::clamp (x, -0.5, 0.5); }, 0.7, testsignals::clippedSineThd (0.7, 0.5),
         -1.0, -1.0, 0.02},
    };
    const double f = 1000.0 / 48000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto x = testsignals::sine (2400, f, c.amplitude);
        for (float& v : x)
            v = (float)c.curve (v);
        const auto h = measureHarmonics (x, f, 20);
        EXPECT_NEAR (h.thd() / c.expectedThd, 1.0, c.tolerance);
        if (c.expectedH2 >= 0.0)
        {
            EXPECT_NEAR (h.amplitude[2] / h.fundamental(), c.expectedH2, 1e-6);
            EXPECT_NEAR (h.amplitude[3] / h.fundamental(), c.expectedH3, 1e-6);
        }
    }
}

TEST (ToneAnalysis, PureToneHasNoDistortion)
{
    const auto x = testsignals::sine (4800, 1000.0 / 48000, 0.9);
    const auto h = measureHarmonics (x, 1000.0 / 48000, 20);
    EXPECT_NEAR (h.fundamental(), 0.9, 1e-6);
    EXPECT_LT (h.thd(), 1e-6); // float rounding of the samples
    EXPECT_LT (h.relativeDb (3), -120.0);
}

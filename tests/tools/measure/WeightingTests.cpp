#include "Weighting.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace measure;

namespace
{
double db (double gain)
{
    return 20.0 * std::log10 (gain);
}
} // namespace

TEST (Weighting, AWeightingMatchesTheStandardsTable)
{
    // IEC 61672-1 A-weighting at the exact mid-band frequencies 1000·10^(k/10) Hz (nominally 31.5,
    // 100, 1000, 4000, 10000 and 16000 Hz), rounded to 0.1 dB there.
    const struct
    {
        int k;
        double db;
    } table[] = {{-15, -39.4}, {-10, -19.1}, {0, 0.0}, {6, 1.0}, {10, -2.5}, {12, -6.6}};
    for (const auto& p : table)
        EXPECT_NEAR (db (aWeightingGain (1000.0 * std::pow (10.0, p.k / 10.0))), p.db, 0.051) << p.k;
}

TEST (Weighting, FlutterWeightingRunsThroughItsPointsAndPeaksAt4Hz)
{
    for (const auto& p : kFlutterWeightingCurve)
        EXPECT_NEAR (db (flutterWeightingGain (p.hz)), p.db, 1e-9) << p.hz;

    double loudestHz = 0.0, loudest = 0.0;
    for (double hz = 0.05; hz < 1000.0; hz *= 1.01)
    {
        if (flutterWeightingGain (hz) > loudest)
            loudest = flutterWeightingGain (hz), loudestHz = hz;
    }
    EXPECT_NEAR (loudestHz, 4.0, 0.05);
    EXPECT_NEAR (loudest, 1.0, 1e-3);
}

TEST (Weighting, FlutterWeightingContinuesItsEndSlopesAndIsZeroAtDc)
{
    // 0.2 → 0.315 Hz rises 10.9 dB; 100 → 200 Hz falls 5.7 dB per octave.
    EXPECT_NEAR (db (flutterWeightingGain (0.2 / 1.575)), -30.6 - 10.9, 1e-6);
    EXPECT_NEAR (db (flutterWeightingGain (400.0)), -23.0 - 5.7, 1e-6);
    EXPECT_EQ (flutterWeightingGain (0.0), 0.0);
}

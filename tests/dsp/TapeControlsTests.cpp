#include "TapeControls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

using brindle::blockConstants;
using brindle::sampleControls;

struct Expected
{
    const char* name;
    float actual;
    float value;
    float tolerance;
};

void expectAll (std::initializer_list<Expected> values)
{
    for (const auto& v : values)
        EXPECT_NEAR (v.actual, v.value, v.tolerance) << v.name;
}

TEST (TapeControls, SettledValuesAtTheDefaultsAt48k)
{
    const auto block = blockConstants (48000.0f, 0);
    const auto c = sampleControls (block, 48000.0f, 0.3f, 1.0f, 0.0f);

    expectAll ({ { "aHF", c.aHF, 0.6087f, 0.00005f },
                 { "g", c.g, 2.0125f, 1e-6f },
                 { "t0", c.t0, 0.03018f, 0.000005f },
                 { "slope", c.slope, 2.0107f, 0.00005f },
                 { "make-up", c.makeUp, 0.5172f, 0.00005f },
                 { "compressor amount", c.compAmount, 0.45f, 1e-7f },
                 { "head-bump gain", c.bumpGain, 0.261f, 1e-7f },
                 { "hiss gain", c.hissGain, 0.000072f, 1e-10f },
                 { "hysteresis depth", c.h, -0.0072f, 1e-8f },
                 { "dry gain", c.dryGain, 0.0f, 0.0f },
                 { "aBump", block.aBump, 0.014296f, 0.0000005f },
                 { "aHiss", block.aHiss, 0.23033f, 0.000005f },
                 { "aHyst", block.aHyst, 0.047902f, 0.0000005f },
                 { "attack", block.attackCoefficient, 0.010417f, 0.0000005f },
                 { "release", block.releaseCoefficient, 0.000785f, 0.0000005f },
                 { "wow increment", block.modulation.wowIncrement, 0.00010472f, 0.000000005f },
                 { "flutter increment", block.modulation.flutterIncrement, 0.0013090f, 0.00000005f },
                 { "scrape coefficient", block.modulation.scrapeCoefficient, 0.018159f, 0.0000005f },
                 { "base delay", block.modulation.baseDelay, 384.00003f, 0.0f } });

    const float cutoff = -std::log (1.0f - c.aHF) * 48000.0f / (2.0f * std::numbers::pi_v<float>);
    EXPECT_NEAR (cutoff, 7168.0f, 1.0f);
}

TEST (TapeControls, CleanSettingHasNoBiasNoHysteresisAndUnitSaturatorGain)
{
    const auto block = blockConstants (48000.0f, 1);
    const auto c = sampleControls (block, 48000.0f, 0.0f, 1.0f, 0.0f);

    expectAll ({ { "t0", c.t0, 0.0f, 0.0f },
                 { "hysteresis depth", c.h, 0.0f, 0.0f },
                 { "compressor amount", c.compAmount, 0.0f, 0.0f },
                 { "hiss gain", c.hissGain, 0.0f, 0.0f },
                 { "k", c.k, 1.0f, 0.0f },
                 { "make-up", c.makeUp, 1.04f, 1e-7f },
                 { "head-bump gain", c.bumpGain, 0.18f, 1e-7f } });
}

struct CutoffCase
{
    float fs;
    int tape;
    float wear;
    double cutoffHz;
};

TEST (TapeControls, HighFrequencyLossCutoffFollowsWearTapeAndTheRateCap)
{
    const CutoffCase cases[] = {
        { 48000.0f, 1, 0.0f, 15000.0 }, // fresh Chrome
        { 48000.0f, 1, 1.0f, 2200.0 },  // fully worn
        { 48000.0f, 2, 1.5f, 2750.0 },  // wear clamped to 1 for the cutoff, Metal factor 1.25
        { 48000.0f, 0, -0.5f, 12750.0 }, // wear clamped to 0, Ferric factor 0.85
        { 8000.0f, 2, 0.0f, 3600.0 },   // capped at 0.45 fs
        { 96000.0f, 2, 0.0f, 18750.0 },
    };

    for (const auto& c : cases)
    {
        const auto controls = sampleControls (blockConstants (c.fs, c.tape), c.fs, c.wear, 1.0f, 0.0f);
        const double expected = 1.0 - std::exp (-2.0 * std::numbers::pi * c.cutoffHz / c.fs);
        EXPECT_NEAR (controls.aHF, expected, 1e-4 * expected) << c.fs << " Hz, tape " << c.tape << ", wear " << c.wear;
    }
}

TEST (TapeControls, SmallSignalGainThroughTheSaturatorStaysAt104)
{
    // k·(1 − t0²)·make-up: drive and wear change the amount of saturation, not the level.
    for (int tape = 0; tape < 3; ++tape)
        for (float wear : { 0.0f, 0.3f, 1.0f })
            for (float drive : { 0.0f, 0.5f, 1.0f })
            {
                const auto c = sampleControls (blockConstants (44100.0f, tape), 44100.0f, wear, 1.0f, drive);
                EXPECT_NEAR (c.k * (1.0f - c.t0 * c.t0) * c.makeUp, 1.04f, 1e-5f)
                    << "tape " << tape << ", wear " << wear << ", drive " << drive;
            }
}

} // namespace

/*
 * Turns the tape choice and sample rate into constants that hold for a block, and wear, mix and
 * drive into the controls for one sample. sampleControls reads the block's formulation factors, so
 * blockConstants must run first for the same rate and tape. ControlRun::fill then copies one
 * sample's controls across a run.
 */
#include "TapeControls.h"

#include "HeadBump.h"
#include "HfLoss.h"
#include "Hiss.h"
#include "Saturator.h"
#include "WearCompressor.h"

#include <algorithm>
#include <cmath>

namespace brindle
{

namespace
{
// The three formulations, in the order of the tape control.
struct Formulation
{
    float driveMul;   // saturator gain factor
    float hfMul;      // high-frequency-loss cutoff factor
    float coercivity; // hysteresis depth factor
};

// Indexed by the tape control. Chrome is all ones, so it leaves drive, cutoff and hysteresis depth
// unchanged.
constexpr Formulation kFormulations[3] = {
    { 1.15f, 0.85f, 1.2f }, // Ferric
    { 1.0f, 1.0f, 1.0f },   // Chrome
    { 0.85f, 1.25f, 0.8f }, // Metal
};
} // namespace

BlockConstants blockConstants (float fs, int tape)
{
    // Clamping makes a tape value of -1 pick Ferric and 5 pick Metal rather than read past the
    // table.
    const Formulation& f = kFormulations[std::clamp (tape, 0, 2)];
    // The hysteresis coefficient is computed at four times fs.
    return { onePoleCoefficient (kCompressorAttackHz, fs),
             onePoleCoefficient (kCompressorReleaseHz, fs),
             onePoleCoefficient (kHeadBumpHz, fs),
             onePoleCoefficient (kHissShapingHz, fs),
             onePoleCoefficient (kHysteresisHz, 4.0f * fs),
             f.driveMul,
             f.hfMul,
             f.coercivity,
             modulationConstants (fs) };
}

SampleControls sampleControls (const BlockConstants& block, float fs, float wear, float mix, float drive)
{
    SampleControls c {};
    // The lambda gives kHfRatio to the power of wear, so at wear 0 its factor is 1.
    c.aHF = hfLossCoefficient (wear, block.hfMul, fs, [] (float w) { return std::pow (kHfRatio, w); });

    c.dg = driveGain (drive);
    const SaturatorCurve<float> curve = saturatorCurve (wear, c.dg, block.driveMul, block.coercivity);
    c.g = curve.g;
    c.t0 = curve.t0;
    c.slope = curve.slope;
    c.makeUp = curve.makeUp;
    c.k = curve.k;
    c.h = curve.h;

    c.compAmount = compressorAmount (wear);
    c.bumpGain = headBumpGain (wear);
    c.hissGain = hissGain (wear);
    // A mix of 1 gives a dry gain of 0, and a mix of 0 gives 1.
    c.dryGain = 1.0f - mix;
    return c;
}

void ControlRun::fill (const SampleControls& c, int length)
{
    // Marks the run as holding the same values at every sample.
    constant = true;
    for (int i = 0; i < length; ++i)
    {
        aHF[i] = c.aHF;
        t0[i] = c.t0;
        makeUp[i] = c.makeUp;
        compAmount[i] = c.compAmount;
        bumpGain[i] = c.bumpGain;
        hissGain[i] = c.hissGain;
        k[i] = c.k;
        h[i] = c.h;
    }
}

} // namespace brindle

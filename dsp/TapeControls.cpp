#include "TapeControls.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brindle
{

namespace
{
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Ferric, Chrome, Metal.
constexpr float driveMulT[3] = { 1.15f, 1.0f, 0.85f };
constexpr float hfMulT[3] = { 0.85f, 1.0f, 1.25f };
constexpr float coercT[3] = { 1.2f, 1.0f, 0.8f };

float onePoleCoefficient (float hz, float fs)
{
    return 1.0f - std::exp (-kTwoPi * hz / fs);
}

} // namespace

float driveGain (float drive)
{
    return std::pow (10.0f, 12.0f * drive / 20.0f);
}

BlockConstants blockConstants (float fs, int tape)
{
    const int t = std::clamp (tape, 0, 2);
    const float attackExponent = -kTwoPi * 80.0f / fs;
    const float releaseExponent = -kTwoPi * 6.0f / fs;
    return { attackExponent,
             releaseExponent,
             1.0f - std::exp (attackExponent),
             1.0f - std::exp (releaseExponent),
             onePoleCoefficient (110.0f, fs),
             onePoleCoefficient (2000.0f, fs),
             1.0f - std::exp (-kTwoPi * 1500.0f / (4.0f * fs)),
             driveMulT[t],
             hfMulT[t],
             0.02f * coercT[t],
             modulationConstants (fs) };
}

SampleControls sampleControls (const BlockConstants& block, float fs, float wear, float mix, float drive)
{
    SampleControls c {};

    const float w = std::clamp (wear, 0.0f, 1.0f);
    const float fHF = std::min (15000.0f * std::pow (kHfRatio, w) * block.hfMul, 0.45f * fs);
    c.aHF = onePoleCoefficient (fHF, fs);

    c.g = (1.0f + 2.5f * wear) * block.driveMul;
    c.t0 = std::tanh (0.05f * wear * c.g);
    c.slope = c.g * (1.0f - c.t0 * c.t0);
    c.dg = driveGain (drive);
    c.makeUp = (1.04f / std::max (c.slope, 0.25f)) * (1.0f / c.dg);
    c.compAmount = 1.5f * wear;
    c.bumpGain = (0.6f * wear + 0.4f) * 0.45f;
    c.hissGain = 0.0008f * (wear * wear);

    c.k = c.dg * c.g;
    c.h = -wear * block.coerc;
    c.dryGain = 1.0f - mix;
    return c;
}

void ControlRun::fill (const SampleControls& c, int length)
{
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

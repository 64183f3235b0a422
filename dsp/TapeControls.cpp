#include "TapeControls.h"

#include "VectorMath.h"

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

// 2200 Hz / 15000 Hz: the HF-loss cutoff falls exponentially from 15 kHz (wear 0) to 2.2 kHz (wear 1).
constexpr float kHfRatio = 2200.0f / 15000.0f;

float onePoleCoefficient (float hz, float fs)
{
    return 1.0f - std::exp (-kTwoPi * hz / fs);
}

float driveGain (float drive)
{
    return std::pow (10.0f, 12.0f * drive / 20.0f);
}
} // namespace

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

void sampleControls (const BlockConstants& block, float fs, const float* wear, const float* drive, int n,
                     ControlRun& out)
{
    using namespace simd;
    out.constant = false;
    const PowBase hfRatio (kHfRatio);
    const auto constant = [] (float x) { return broadcast (x); };

    for (int i = 0; i < n; i += 4)
    {
        const Float4 wr = load (wear + i);

        // std::clamp (wear, 0, 1), NaN included.
        const Float4 w = select (lessThan (wr, constant (0.0f)), constant (0.0f),
                                 select (lessThan (constant (1.0f), wr), constant (1.0f), wr));
        const Float4 fHF = minOf (constant (15000.0f) * simd::pow (hfRatio, w) * constant (block.hfMul),
                                  constant (0.45f * fs));
        store (out.aHF + i, constant (1.0f) - simd::exp (constant (-kTwoPi) * fHF / constant (fs)));

        const Float4 g = (constant (1.0f) + constant (2.5f) * wr) * constant (block.driveMul);
        const Float4 t0 = simd::tanh (constant (0.05f) * wr * g);
        const Float4 slope = g * (constant (1.0f) - t0 * t0);

        alignas (16) float dgLanes[4];
        for (int lane = 0; lane < 4; ++lane)
            dgLanes[lane] = driveGain (drive[i + lane]);
        const Float4 dg = load (dgLanes);

        store (out.t0 + i, t0);
        store (out.makeUp + i, (constant (1.04f) / maxOf (slope, constant (0.25f))) * (constant (1.0f) / dg));
        store (out.compAmount + i, constant (1.5f) * wr);
        store (out.bumpGain + i, (constant (0.6f) * wr + constant (0.4f)) * constant (0.45f));
        store (out.hissGain + i, constant (0.0008f) * (wr * wr));
        store (out.k + i, dg * g);
        store (out.h + i, constant (-block.coerc) * wr);
    }
}

} // namespace brindle

#include "TargetPrelude.h"

#include "EngineChunk.h"
#include "VectorMath.h"

namespace brindle::inline BRINDLE_TARGET
{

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
        store (out.aHF + i, constant (1.0f) - simd::exp (constant (-2.0f * std::numbers::pi_v<float>) * fHF / constant (fs)));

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

} // namespace brindle::inline BRINDLE_TARGET

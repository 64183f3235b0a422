#include "TargetPrelude.h"

#include "EngineChunk.h"
#include "VectorMath.h"

namespace brindle::inline BRINDLE_TARGET
{

void sampleControls (const BlockConstants& block, float fs, const float* wear, const float* drive, int n,
                     ControlRun& out)
{
    using simd::Float4;
    out.constant = false;
    const simd::PowBase hfRatio (kHfRatio);
    const auto ratioPower = [&hfRatio] (Float4 w) { return simd::pow (hfRatio, w); };

    for (int i = 0; i < n; i += 4)
    {
        const Float4 wr = simd::load (wear + i);
        simd::store (out.aHF + i, hfLossCoefficient (wr, block.hfMul, fs, ratioPower));

        alignas (16) float dgLanes[4];
        for (int lane = 0; lane < 4; ++lane)
            dgLanes[lane] = driveGain (drive[i + lane]);
        const SaturatorCurve<Float4> curve = saturatorCurve (wr, simd::load (dgLanes), block.driveMul, block.coercivity);

        simd::store (out.t0 + i, curve.t0);
        simd::store (out.makeUp + i, curve.makeUp);
        simd::store (out.compAmount + i, compressorAmount (wr));
        simd::store (out.bumpGain + i, headBumpGain (wr));
        simd::store (out.hissGain + i, hissGain (wr));
        simd::store (out.k + i, curve.k);
        simd::store (out.h + i, curve.h);
    }
}

} // namespace brindle::inline BRINDLE_TARGET

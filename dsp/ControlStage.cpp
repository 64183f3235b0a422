#include "TargetPrelude.h"

#include "DriveGain.h"
#include "EngineChunk.h"
#include "VectorMath.h"

namespace brindle::inline BRINDLE_TARGET
{

namespace
{
// The values of the samples at i, one per lane of V; every lane as a four-lane pass would give it.
template <typename V>
BRINDLE_STEP void controlsAt (const BlockConstants& block, float fs, const simd::PowBase& hfRatio, const float* wear,
                 const float* drive, int i, ControlRun& out)
{
    constexpr int width = simd::lanesOf<V>;
    const auto ratioPower = [&hfRatio] (V w) { return simd::pow (hfRatio, w); };
    const V wr = simd::load<V> (wear + i);
    simd::store (out.aHF + i, hfLossCoefficient (wr, block.hfMul, fs, ratioPower));

    alignas (64) float dgLanes[width];
    driveGains<width> (drive + i, dgLanes);
    const SaturatorCurve<V> curve = saturatorCurve (wr, simd::load<V> (dgLanes), block.driveMul, block.coercivity);

    simd::store (out.t0 + i, curve.t0);
    simd::store (out.makeUp + i, curve.makeUp);
    simd::store (out.compAmount + i, compressorAmount (wr));
    simd::store (out.bumpGain + i, headBumpGain (wr));
    simd::store (out.hissGain + i, hissGain (wr));
    simd::store (out.k + i, curve.k);
    simd::store (out.h + i, curve.h);
}
} // namespace

// As many samples at a time as the widest vector holds, then four at a time.
void sampleControls (const BlockConstants& block, float fs, const float* wear, const float* drive, int n,
                     ControlRun& out)
{
    out.constant = false;
    const simd::PowBase hfRatio (kHfRatio);
    constexpr int width = simd::lanesOf<simd::Wide>;
    int i = 0;
    for (; i + width <= n; i += width)
        controlsAt<simd::Wide> (block, fs, hfRatio, wear, drive, i, out);
    for (; i < n; i += 4)
        controlsAt<simd::Float4> (block, fs, hfRatio, wear, drive, i, out);
}

} // namespace brindle::inline BRINDLE_TARGET

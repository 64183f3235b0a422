#include "TargetPrelude.h"

#include "EngineChunk.h"

#include "ChannelLanes.h"
#include "Simd.h"
#include "VectorMath.h"

#include <algorithm>

namespace brindle::inline BRINDLE_TARGET::chunk
{

namespace
{
using simd::Float4;

// The back of the chain's recursions, both channels side by side in the low lanes.
struct BackLanes
{
    DcBlocker<Float4> dcBlocker;
    Hiss<Float4> hiss;
    HfLoss<Float4> hfLoss;

    explicit BackLanes (const Channels& channels)
        : dcBlocker { loadChannelLanes (channels, &ChannelState::dcBlocker, &DcBlocker<float>::in),
                      loadChannelLanes (channels, &ChannelState::dcBlocker, &DcBlocker<float>::out) },
          hiss { loadChannelLanes (channels, &ChannelState::hiss, &Hiss<float>::shaped) },
          hfLoss { loadChannelLanes (channels, &ChannelState::hfLoss, &HfLoss<float>::lowPass) }
    {
    }

    template <int numChannels>
    void storeInto (Channels& channels) const
    {
        storeChannelLanes<numChannels> (channels, &ChannelState::dcBlocker, &DcBlocker<float>::in, dcBlocker.in);
        storeChannelLanes<numChannels> (channels, &ChannelState::dcBlocker, &DcBlocker<float>::out, dcBlocker.out);
        storeChannelLanes<numChannels> (channels, &ChannelState::hiss, &Hiss<float>::shaped, hiss.shaped);
        storeChannelLanes<numChannels> (channels, &ChannelState::hfLoss, &HfLoss<float>::lowPass, hfLoss.lowPass);
    }

    // Make-up, DC blocker, hiss and high-frequency loss of one sample: the wet sample.
    Float4 step (Float4 v, Float4 hissDraw, Float4 aHiss, Float4 makeUp, Float4 gain, Float4 aHF)
    {
        const Float4 d = dcBlocker.step (v * makeUp);
        return hfLoss.step (d + gain * hiss.step (hissDraw, aHiss), aHF);
    }
};

// Both channels' flutter factors for four samples; at once where a vector holds eight lanes.
template <int numChannels>
void flutterFour (const Modulation& m, int i, Float4 (&flutter)[2])
{
    const Float4 depth = simd::load (m.flutterDepth + i);
#if defined(BRINDLE_SIMD_AVX)
    if constexpr (numChannels == 2)
    {
        const simd::Float8 phases = simd::combine (simd::load (m.flutterPhase[0] + i), simd::load (m.flutterPhase[1] + i));
        const simd::Float8 f = flutterFactor (simd::combine (depth, depth), simd::sin (phases));
        flutter[0] = simd::lowHalf (f);
        flutter[1] = simd::highHalf (f);
        return;
    }
#endif
    for (int c = 0; c < numChannels; ++c)
        flutter[c] = flutterFactor (depth, simd::sin (simd::load (m.flutterPhase[c] + i)));
}

// The output of four samples of one channel, written in place and added to the sum; `count` of them
// are real. `dry` is the input itself, or its aligned copy. Inlined, so that the sum stays in
// registers across the loop.
[[gnu::always_inline]] inline void mixFour (float* io, const float* dry, int i, int count, const Modulation& m,
                                            Float4 wet, Float4 flutter, simd::SquareSum& sum)
{
    const Float4 mix = simd::load (m.mix + i);
    if (count == 4)
    {
        const Float4 out = dryWetMix (simd::load (dry + i), mix, wet, flutter);
        simd::store (io + i, out);
        sum.add (out);
        return;
    }

    // The last few samples through a padded copy: the caller's buffer ends at n.
    alignas (16) float last[4] = {};
    for (int j = 0; j < count; ++j)
        last[j] = dry[i + j];
    simd::store (last, dryWetMix (simd::load (last), mix, wet, flutter));
    for (int j = 0; j < 4; ++j)
    {
        if (j < count)
            io[i + j] = last[j];
        else
            last[j] = 0.0f;
    }
    sum.add (simd::load (last));
}
} // namespace

template <int numChannels>
void tapeBack (Channels& channels, float* const* io, int n, const BlockConstants& block, const ControlRun& controls,
               const Modulation& m, Work& work, double& sumOut, ModulationRun<numChannels>* next,
               ModulationCarry& carry)
{
    // The recursions sample by sample, both channels side by side in the low lanes; then flutter and
    // mix four samples at a time. One loop, so the vector work overlaps the recursions' dependency chains.
    BackLanes lanes (channels);
    const Float4 aHiss = simd::broadcast (block.aHiss);

    simd::SquareSum sum;
    for (int i = 0; i < n; i += 4)
    {
        const Float4 left = simd::load (work.base[0] + i);
        const Float4 right = numChannels == 2 ? simd::load (work.base[1] + i) : simd::broadcast (0.0f);
        const Float4 low = simd::interleaveLow (left, right), high = simd::interleaveHigh (left, right);
        Float4 v[4] = { low, simd::highHalves (low, low), high, simd::highHalves (high, high) };
        const int count = std::min (4, n - i);
        for (int k = 0; k < count; ++k)
        {
            const int at = controls.constant ? 0 : i + k;
            v[k] = lanes.step (v[k], simd::loadPair (m.hissDraw + 2 * (i + k)), aHiss,
                               simd::broadcast (controls.makeUp[at]), simd::broadcast (controls.hissGain[at]),
                               simd::broadcast (controls.aHF[at]));
        }
        const Float4 first = simd::lowHalves (v[0], v[1]), second = simd::lowHalves (v[2], v[3]);
        const Float4 wet[2] = { simd::evenLanes (first, second), simd::oddLanes (first, second) };

        Float4 flutter[2];
        flutterFour<numChannels> (m, i, flutter);
        for (int c = 0; c < numChannels; ++c)
            mixFour (io[c], work.dryAligned ? work.dry[c] : io[c], i, count, m, wet[c], flutter[c], sum);

        // The next chunk's modulation, whose serial chain runs beside this one's.
        if (next != nullptr)
            for (int k = 0; k < 4; ++k)
                if (i + k < next->samples())
                    next->step (carry, i + k);
    }
    if (next != nullptr)
        for (int j = roundUpToFour (n); j < next->samples(); ++j)
            next->step (carry, j);

    lanes.storeInto<numChannels> (channels);
    sumOut += sum.total();
}

template void tapeBack<1> (Channels&, float* const*, int, const BlockConstants&, const ControlRun&, const Modulation&,
                           Work&, double&, ModulationRun<1>*, ModulationCarry&);
template void tapeBack<2> (Channels&, float* const*, int, const BlockConstants&, const ControlRun&, const Modulation&,
                           Work&, double&, ModulationRun<2>*, ModulationCarry&);

} // namespace brindle::inline BRINDLE_TARGET::chunk

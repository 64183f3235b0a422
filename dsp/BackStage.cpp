#include "TargetPrelude.h"

#include "EngineChunk.h"

#include "Simd.h"
#include "VectorMath.h"

#include <algorithm>

namespace brindle::inline BRINDLE_TARGET::chunk
{

namespace
{
using simd::Float4;

struct BackState
{
    Float4 dcIn, dcOut, hiss, hf;
};

BackState loadState (const Velto& engine)
{
    const auto lanes = [&engine] (float Velto::Channel::*member)
    {
        const float values[4] = { engine.ch[0].*member, engine.ch[1].*member, 0.0f, 0.0f };
        return simd::load (values);
    };
    using Channel = Velto::Channel;
    return { lanes (&Channel::dcIn), lanes (&Channel::dcOut), lanes (&Channel::hissState), lanes (&Channel::hfState) };
}

template <int numChannels>
void storeState (Velto& engine, const BackState& state)
{
    alignas (16) float dcIn[4], dcOut[4], hiss[4], hf[4];
    simd::store (dcIn, state.dcIn);
    simd::store (dcOut, state.dcOut);
    simd::store (hiss, state.hiss);
    simd::store (hf, state.hf);
    for (int c = 0; c < numChannels; ++c)
    {
        Velto::Channel& channel = engine.ch[(size_t) c];
        channel.dcIn = dcIn[c];
        channel.dcOut = dcOut[c];
        channel.hissState = hiss[c];
        channel.hfState = hf[c];
    }
}
} // namespace

template <int numChannels>
void tapeBack (Velto& engine, float* const* io, int n, const BlockConstants& block, const ControlRun& controls,
               const Modulation& m, Work& work, double& sumOut, ModulationRun<numChannels>* next,
               ModulationState& state)
{
    // Make-up, DC blocker, hiss and high-frequency loss sample by sample, both channels side by side
    // in the low lanes; then flutter and mix four samples at a time. One loop, so the vector work
    // overlaps the recursions' dependency chains.
    BackState s = loadState (engine);
    const Float4 aHiss = simd::broadcast (block.aHiss);
    const Float4 pole = simd::broadcast (0.9995f);
    const auto step = [&] (Float4 v, Float4 hissDraw, Float4 makeUp, Float4 hissGain, Float4 aHF)
    {
        const Float4 z = v * makeUp;
        const Float4 d = z - s.dcIn + pole * s.dcOut;
        s.dcIn = z;
        s.dcOut = d;

        s.hiss = s.hiss + aHiss * (hissDraw - s.hiss);
        const Float4 target = d + hissGain * s.hiss;
        s.hf = s.hf + aHF * (target - s.hf);
        return s.hf;
    };

    // The flutter and the mix. The dry part is the current input, not aligned with the delayed wet
    // path: in-between mix settings sum two time-shifted copies.
    // Both channels' flutter factors of four samples at once where a vector holds eight lanes.
    const auto flutterFour = [&] (int i, Float4 (&flutter)[2])
    {
        const Float4 depth = simd::load (m.flutterDepth + i);
#if defined(BRINDLE_SIMD_AVX)
        if constexpr (numChannels == 2)
        {
            const simd::Float8 phases = simd::combine (simd::load (m.flutterPhase[0] + i), simd::load (m.flutterPhase[1] + i));
            const simd::Float8 f = simd::broadcast8 (1.0f) + simd::combine (depth, depth) * simd::sin (phases);
            flutter[0] = simd::lowHalf (f);
            flutter[1] = simd::highHalf (f);
            return;
        }
#endif
        for (int c = 0; c < numChannels; ++c)
            flutter[c] = simd::broadcast (1.0f) + depth * simd::sin (simd::load (m.flutterPhase[c] + i));
    };
    const auto mixFour = [&] (int i, Float4 x, Float4 wet, Float4 flutter)
    {
        const Float4 mix = simd::load (m.mix + i);
        return x * (simd::broadcast (1.0f) - mix) + mix * wet * flutter;
    };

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
            v[k] = step (v[k], simd::loadPair (m.hissDraw + 2 * (i + k)), simd::broadcast (controls.makeUp[at]),
                         simd::broadcast (controls.hissGain[at]), simd::broadcast (controls.aHF[at]));
        }
        const Float4 first = simd::lowHalves (v[0], v[1]), second = simd::lowHalves (v[2], v[3]);
        const Float4 wet[2] = { simd::evenLanes (first, second), simd::oddLanes (first, second) };

        Float4 flutter[2];
        flutterFour (i, flutter);
        for (int c = 0; c < numChannels; ++c)
        {
            if (count == 4)
            {
                const Float4 out = mixFour (i, simd::load (io[c] + i), wet[c], flutter[c]);
                simd::store (io[c] + i, out);
                sum.add (out);
            }
            else
            {
                // The last few samples through a padded copy: the caller's buffer ends at n.
                alignas (16) float last[4] = {};
                for (int j = 0; j < count; ++j)
                    last[j] = io[c][i + j];
                simd::store (last, mixFour (i, simd::load (last), wet[c], flutter[c]));
                for (int j = 0; j < 4; ++j)
                {
                    if (j < count)
                        io[c][i + j] = last[j];
                    else
                        last[j] = 0.0f;
                }
                sum.add (simd::load (last));
            }
        }

        // The next chunk's modulation, whose serial chain runs beside this one's.
        if (next != nullptr)
            for (int k = 0; k < 4; ++k)
                if (i + k < next->samples())
                    next->step (state, i + k);
    }
    if (next != nullptr)
        for (int j = roundUpToFour (n); j < next->samples(); ++j)
            next->step (state, j);

    storeState<numChannels> (engine, s);
    sumOut += sum.total();
}

template void tapeBack<1> (Velto&, float* const*, int, const BlockConstants&, const ControlRun&, const Modulation&,
                           Work&, double&, ModulationRun<1>*, ModulationState&);
template void tapeBack<2> (Velto&, float* const*, int, const BlockConstants&, const ControlRun&, const Modulation&,
                           Work&, double&, ModulationRun<2>*, ModulationState&);

} // namespace brindle::inline BRINDLE_TARGET::chunk

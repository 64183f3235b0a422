#include "EngineChunk.h"

#include "Simd.h"
#include "VectorMath.h"

namespace brindle::chunk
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
               const Modulation& m, Work& work, double& sumOut)
{
    // Make-up, DC blocker, hiss and high-frequency loss, both channels side by side in the low lanes.
    const int padded = roundUpToFour (n);
    interleave<numChannels> (work.base, padded, work.pairs);

    BackState s = loadState (engine);
    const Float4 aHiss = simd::broadcast (block.aHiss);
    const Float4 pole = simd::broadcast (0.9995f);
    const auto step = [&] (int i, Float4 makeUp, Float4 hissGain, Float4 aHF)
    {
        float* const pair = work.pairs + 2 * i;
        const Float4 z = simd::loadPair (pair) * makeUp;
        const Float4 d = z - s.dcIn + pole * s.dcOut;
        s.dcIn = z;
        s.dcOut = d;

        s.hiss = s.hiss + aHiss * (simd::loadPair (m.hissDraw + 2 * i) - s.hiss);
        const Float4 target = d + hissGain * s.hiss;
        s.hf = s.hf + aHF * (target - s.hf);
        simd::storePair (pair, s.hf);
    };

    // Steady controls spread once, not on every sample.
    if (controls.constant)
    {
        const Float4 makeUp = simd::broadcast (controls.makeUp[0]);
        const Float4 hissGain = simd::broadcast (controls.hissGain[0]);
        const Float4 aHF = simd::broadcast (controls.aHF[0]);
        for (int i = 0; i < n; ++i)
            step (i, makeUp, hissGain, aHF);
    }
    else
    {
        for (int i = 0; i < n; ++i)
            step (i, simd::broadcast (controls.makeUp[i]), simd::broadcast (controls.hissGain[i]),
                  simd::broadcast (controls.aHF[i]));
    }
    storeState<numChannels> (engine, s);
    deinterleave<numChannels> (work.pairs, padded, work.base);

    // The flutter and the mix. The dry part is the current input, not aligned with the delayed wet
    // path: in-between mix settings sum two time-shifted copies.
    simd::SquareSum sum;
    for (int c = 0; c < numChannels; ++c)
    {
        const auto mixFour = [&] (int i, Float4 x)
        {
            const Float4 mix = simd::load (m.mix + i);
            const Float4 phase = simd::load (m.flutterPhase[c] + i);
            const Float4 flutter = simd::broadcast (1.0f) + simd::load (m.flutterDepth + i) * simd::sin (phase);
            return x * (simd::broadcast (1.0f) - mix) + mix * simd::load (work.base[c] + i) * flutter;
        };

        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const Float4 out = mixFour (i, simd::load (io[c] + i));
            simd::store (io[c] + i, out);
            sum.add (out);
        }
        if (i < n)
        {
            // The last few samples through a padded copy: the caller's buffer ends at n.
            alignas (16) float last[4] = {};
            for (int j = i; j < n; ++j)
                last[j - i] = io[c][j];
            simd::store (last, mixFour (i, simd::load (last)));
            for (int j = i; j < n; ++j)
                io[c][j] = last[j - i];
            for (int j = n - i; j < 4; ++j)
                last[j] = 0.0f;
            sum.add (simd::load (last));
        }
    }
    sumOut += sum.total();
}

template void tapeBack<1> (Velto&, float* const*, int, const BlockConstants&, const ControlRun&, const Modulation&,
                           Work&, double&);
template void tapeBack<2> (Velto&, float* const*, int, const BlockConstants&, const ControlRun&, const Modulation&,
                           Work&, double&);

} // namespace brindle::chunk

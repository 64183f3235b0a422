#include "EngineChunk.h"

#include "DelayLine.h"
#include "Simd.h"

namespace brindle::chunk
{

namespace
{
using simd::Float4;

// The first two lanes of a vector from, and back to, a per-channel member.
template <typename Member>
Float4 loadChannels (const Velto& engine, Member member)
{
    const float lanes[4] = { engine.ch[0].*member, engine.ch[1].*member, 0.0f, 0.0f };
    return simd::load (lanes);
}

template <int numChannels, typename Member>
void storeChannels (Velto& engine, Member member, Float4 values)
{
    alignas (16) float lanes[4];
    simd::store (lanes, values);
    for (int c = 0; c < numChannels; ++c)
        engine.ch[(size_t) c].*member = lanes[c];
}
} // namespace

template <int numChannels>
void tapeFront (Velto& engine, float* const* io, int n, const BlockConstants& block, const ControlRun& controls,
                const Modulation& m, Work& work, double& sumIn)
{
    for (int c = 0; c < numChannels; ++c)
    {
        Velto::Channel& channel = engine.ch[(size_t) c];
        delayLineBlock (channel.delay, channel.writePos, engine.delayLength, io[c], m.delayTime[c], n, work.base[c]);

        simd::SquareSum sum;
        int i = 0;
        for (; i + 4 <= n; i += 4)
            sum.add (simd::load (io[c] + i));
        double rest = 0.0;
        for (; i < n; ++i)
            rest += (double) io[c][i] * (double) io[c][i];
        sumIn += sum.total() + rest;
    }

    // Head bump and compressor, both channels side by side in the low lanes (a silent second
    // channel in mono, never stored).
    const int padded = roundUpToFour (n);
    interleave<numChannels> (work.base, padded, work.pairs);

    using Channel = Velto::Channel;
    Float4 bump = loadChannels (engine, &Channel::bumpState);
    Float4 envelope = loadChannels (engine, &Channel::envelope);
    const Float4 aBump = simd::broadcast (block.aBump);
    const Float4 attack = simd::broadcast (block.attackCoefficient);
    const Float4 release = simd::broadcast (block.releaseCoefficient);
    const Float4 one = simd::broadcast (1.0f);

    const auto step = [&] (int i, Float4 bumpGain, Float4 compAmount)
    {
        float* const pair = work.pairs + 2 * i;
        const Float4 y = simd::loadPair (pair);
        bump = bump + aBump * (y - bump);
        const Float4 yb = y + bumpGain * bump;

        // level > envelope ? attack : release, as written per sample.
        const Float4 level = simd::abs (yb);
        const Float4 aEnv = simd::select (simd::lessThan (envelope, level), attack, release);
        envelope = envelope + aEnv * (level - envelope);
        simd::storePair (pair, yb * (one / (one + envelope * compAmount)));
    };

    // Steady controls spread once, not on every sample.
    if (controls.constant)
    {
        const Float4 bumpGain = simd::broadcast (controls.bumpGain[0]);
        const Float4 compAmount = simd::broadcast (controls.compAmount[0]);
        for (int i = 0; i < n; ++i)
            step (i, bumpGain, compAmount);
    }
    else
    {
        for (int i = 0; i < n; ++i)
            step (i, simd::broadcast (controls.bumpGain[i]), simd::broadcast (controls.compAmount[i]));
    }

    storeChannels<numChannels> (engine, &Channel::bumpState, bump);
    storeChannels<numChannels> (engine, &Channel::envelope, envelope);
    deinterleave<numChannels> (work.pairs, padded, work.base);
}

template void tapeFront<1> (Velto&, float* const*, int, const BlockConstants&, const ControlRun&, const Modulation&,
                            Work&, double&);
template void tapeFront<2> (Velto&, float* const*, int, const BlockConstants&, const ControlRun&, const Modulation&,
                            Work&, double&);

} // namespace brindle::chunk

#include "TargetPrelude.h"

#include "EngineChunk.h"

#include "DelayLine.h"
#include "Simd.h"

#include <algorithm>

namespace brindle::inline BRINDLE_TARGET::chunk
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
        simd::SquareSum sum;
        int i = 0;
        for (; i + 4 <= n; i += 4)
            sum.add (simd::load (io[c] + i));
        double rest = 0.0;
        for (; i < n; ++i)
            rest += (double) io[c][i] * (double) io[c][i];
        sumIn += sum.total() + rest;
    }

    // The delay lines read four samples at a time into work.base, then the head bump and compressor
    // sample by sample with both channels side by side in the low lanes (a silent second channel in
    // mono, never stored). The reads go first, in a pass of their own: inside the recursions' loop
    // their long chains of index arithmetic and loads held the recursions up instead of overlapping them.
    DelayBlock lines[2] = {
        { engine.ch[0].delay, engine.ch[0].writePos, engine.delayLength, io[0], m.delayTime[0], n, work.base[0] },
        { engine.ch[1].delay, engine.ch[1].writePos, engine.delayLength, io[numChannels - 1], m.delayTime[numChannels - 1],
          numChannels == 2 ? n : 0, work.base[1] },
    };

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < n; i += 4)
            simd::store (work.base[c] + i, lines[c].read (i));

    using Channel = Velto::Channel;
    Float4 bump = loadChannels (engine, &Channel::bumpState);
    Float4 envelope = loadChannels (engine, &Channel::envelope);
    const Float4 aBump = simd::broadcast (block.aBump);
    const Float4 attack = simd::broadcast (block.attackCoefficient);
    const Float4 release = simd::broadcast (block.releaseCoefficient);
    const Float4 one = simd::broadcast (1.0f);

    // The recursions sample by sample; the compressor's gain, off their path, four samples at a time.
    const auto step = [&] (Float4 y, Float4 bumpGain, Float4& envelopeAfter)
    {
        bump = bump + aBump * (y - bump);
        const Float4 yb = y + bumpGain * bump;

        // level > envelope ? attack : release, as written per sample.
        const Float4 level = simd::abs (yb);
        const Float4 aEnv = simd::select (simd::lessThan (envelope, level), attack, release);
        envelope = envelope + aEnv * (level - envelope);
        envelopeAfter = envelope;
        return yb;
    };

    for (int i = 0; i < n; i += 4)
    {
        const Float4 left = simd::load (work.base[0] + i);
        const Float4 right = numChannels == 2 ? simd::load (work.base[1] + i) : simd::broadcast (0.0f);

        // Sample by sample: each pair of channel values in the low lanes.
        const Float4 low = simd::interleaveLow (left, right), high = simd::interleaveHigh (left, right);
        Float4 y[4] = { low, simd::highHalves (low, low), high, simd::highHalves (high, high) };
        Float4 env[4] = { one, one, one, one };
        const int count = std::min (4, n - i);
        for (int k = 0; k < count; ++k)
        {
            const int at = controls.constant ? 0 : i + k;
            y[k] = step (y[k], simd::broadcast (controls.bumpGain[at]), env[k]);
        }

        // Back to one vector per channel, then s = yb · (1 / (1 + envelope · amount)).
        const Float4 firstY = simd::lowHalves (y[0], y[1]), secondY = simd::lowHalves (y[2], y[3]);
        const Float4 firstE = simd::lowHalves (env[0], env[1]), secondE = simd::lowHalves (env[2], env[3]);
        const Float4 amount =
            controls.constant ? simd::broadcast (controls.compAmount[0]) : simd::load (controls.compAmount + i);
#if defined(BRINDLE_SIMD_AVX)
        const simd::Float8 yb = simd::combine (simd::evenLanes (firstY, secondY), simd::oddLanes (firstY, secondY));
        const simd::Float8 e = simd::combine (simd::evenLanes (firstE, secondE), simd::oddLanes (firstE, secondE));
        const simd::Float8 one8 = simd::broadcast8 (1.0f);
        const simd::Float8 s = yb * (one8 / (one8 + e * simd::combine (amount, amount)));
        simd::store (work.base[0] + i, simd::lowHalf (s));
        if (numChannels == 2)
            simd::store (work.base[1] + i, simd::highHalf (s));
#else
        for (int c = 0; c < numChannels; ++c)
        {
            const Float4 yb = c == 0 ? simd::evenLanes (firstY, secondY) : simd::oddLanes (firstY, secondY);
            const Float4 e = c == 0 ? simd::evenLanes (firstE, secondE) : simd::oddLanes (firstE, secondE);
            simd::store (work.base[c] + i, yb * (one / (one + e * amount)));
        }
#endif
    }

    storeChannels<numChannels> (engine, &Channel::bumpState, bump);
    storeChannels<numChannels> (engine, &Channel::envelope, envelope);
}

template void tapeFront<1> (Velto&, float* const*, int, const BlockConstants&, const ControlRun&, const Modulation&,
                            Work&, double&);
template void tapeFront<2> (Velto&, float* const*, int, const BlockConstants&, const ControlRun&, const Modulation&,
                            Work&, double&);

} // namespace brindle::inline BRINDLE_TARGET::chunk

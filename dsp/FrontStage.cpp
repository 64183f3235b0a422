#include "TargetPrelude.h"

#include "EngineChunk.h"

#include "ChannelLanes.h"
#include "DelayLine.h"
#include "Simd.h"

#include <algorithm>

namespace brindle::inline BRINDLE_TARGET::chunk
{

namespace
{
using simd::Float4;

double sumOfSquares (const float* x, int n)
{
    simd::SquareSum sum;
    int i = 0;
    for (; i + 4 <= n; i += 4)
        sum.add (simd::load (x + i));
    double rest = 0.0;
    for (; i < n; ++i)
        rest += (double) x[i] * (double) x[i];
    return sum.total() + rest;
}

// The delay lines read four samples at a time into work.base. The reads go in a pass of their own:
// inside the recursions' loop their long chains of index arithmetic and loads held the recursions up
// instead of overlapping them.
template <int numChannels>
void readDelayLines (Channels& channels, float* const* io, int n, const Modulation& m, Work& work)
{
    const auto block = [&] (int c)
    {
        DelayLine& line = channels[(size_t) c].delay;
        return DelayBlock (line.samples, line.writePos, line.length, io[c], m.delayTime[c], n, work.base[c]);
    };
    for (int c = 0; c < numChannels; ++c)
    {
        const DelayBlock lines = block (c);
        for (int i = 0; i < n; i += 4)
            simd::store (work.base[c] + i, lines.read (i));
    }
}

// s = compress (yb, envelope, amount) for four samples of each channel, from the recursions' outputs
// with the channels side by side (yb[k] and envelope[k]: sample k in the two low lanes).
template <int numChannels>
void compressFour (const Float4 (&yb)[4], const Float4 (&envelope)[4], Float4 amount, Work& work, int i)
{
    const Float4 firstY = simd::lowHalves (yb[0], yb[1]), secondY = simd::lowHalves (yb[2], yb[3]);
    const Float4 firstE = simd::lowHalves (envelope[0], envelope[1]), secondE = simd::lowHalves (envelope[2], envelope[3]);
#if defined(BRINDLE_SIMD_AVX)
    const simd::Float8 y = simd::combine (simd::evenLanes (firstY, secondY), simd::oddLanes (firstY, secondY));
    const simd::Float8 e = simd::combine (simd::evenLanes (firstE, secondE), simd::oddLanes (firstE, secondE));
    const simd::Float8 s = compress (y, e, simd::combine (amount, amount));
    simd::store (work.base[0] + i, simd::lowHalf (s));
    if (numChannels == 2)
        simd::store (work.base[1] + i, simd::highHalf (s));
#else
    for (int c = 0; c < numChannels; ++c)
    {
        const Float4 y = c == 0 ? simd::evenLanes (firstY, secondY) : simd::oddLanes (firstY, secondY);
        const Float4 e = c == 0 ? simd::evenLanes (firstE, secondE) : simd::oddLanes (firstE, secondE);
        simd::store (work.base[c] + i, compress (y, e, amount));
    }
#endif
}
} // namespace

template <int numChannels>
void tapeFront (Channels& channels, float* const* io, int n, const BlockConstants& block, const ControlRun& controls,
                const Modulation& m, Work& work, double& sumIn)
{
    for (int c = 0; c < numChannels; ++c)
        sumIn += sumOfSquares (io[c], n);

    readDelayLines<numChannels> (channels, io, n, m, work);

    // The head bump and the compressor's level detector sample by sample, both channels side by side;
    // the compressor's gain, off their path, four samples at a time.
    HeadBump<Float4> bump { loadChannelLanes (channels, &ChannelState::headBump, &HeadBump<float>::lowPass) };
    WearCompressor<Float4> compressor { loadChannelLanes (channels, &ChannelState::compressor,
                                                          &WearCompressor<float>::envelope) };
    const Float4 aBump = simd::broadcast (block.aBump);
    const Float4 attack = simd::broadcast (block.attackCoefficient);
    const Float4 release = simd::broadcast (block.releaseCoefficient);
    const Float4 one = simd::broadcast (1.0f);

    for (int i = 0; i < n; i += 4)
    {
        const Float4 left = simd::load (work.base[0] + i);
        const Float4 right = numChannels == 2 ? simd::load (work.base[1] + i) : simd::broadcast (0.0f);

        // Sample by sample: each pair of channel values in the low lanes.
        const Float4 low = simd::interleaveLow (left, right), high = simd::interleaveHigh (left, right);
        Float4 y[4] = { low, simd::highHalves (low, low), high, simd::highHalves (high, high) };
        Float4 envelope[4] = { one, one, one, one };
        const int count = std::min (4, n - i);
        for (int k = 0; k < count; ++k)
        {
            const int at = controls.constant ? 0 : i + k;
            y[k] = bump.step (y[k], aBump, simd::broadcast (controls.bumpGain[at]));
            envelope[k] = compressor.follow (y[k], attack, release);
        }

        const Float4 amount =
            controls.constant ? simd::broadcast (controls.compAmount[0]) : simd::load (controls.compAmount + i);
        compressFour<numChannels> (y, envelope, amount, work, i);
    }

    storeChannelLanes<numChannels> (channels, &ChannelState::headBump, &HeadBump<float>::lowPass, bump.lowPass);
    storeChannelLanes<numChannels> (channels, &ChannelState::compressor, &WearCompressor<float>::envelope,
                                    compressor.envelope);
}

template void tapeFront<1> (Channels&, float* const*, int, const BlockConstants&, const ControlRun&, const Modulation&,
                            Work&, double&);
template void tapeFront<2> (Channels&, float* const*, int, const BlockConstants&, const ControlRun&, const Modulation&,
                            Work&, double&);

} // namespace brindle::inline BRINDLE_TARGET::chunk

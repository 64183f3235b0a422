#include "DelayLine.h"

#include "Simd.h"

#include <algorithm>
#include <cstdint>

namespace brindle
{

namespace
{
using simd::Float4;
using simd::Int4;

int roundUpToFour (int n)
{
    return (n + 3) & ~3;
}

// A short copy; the library's memcpy is built for long ones.
void copy (const float* from, int n, float* to)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        simd::store (to + i, simd::load (from + i));
    for (; i < n; ++i)
        to[i] = from[i];
}

// x − length where x ≥ length, lane by lane.
Int4 wrapDown (Int4 x, Int4 length)
{
    return x - simd::bitAndNot (simd::lessThan (x, length), length);
}

// Four reads at once, each as delayLineStep computes it: the delay clamped, the read position
// wrapped, two neighbours interpolated. writePos is that of the first of the four samples.
Float4 readFour (const float* line, int writePos, int delayLength, const float* delaySamples)
{
    alignas (16) static constexpr std::int32_t ramp[4] = { 0, 1, 2, 3 };
    const Int4 length = simd::broadcastInt (delayLength);
    const Int4 w = wrapDown (simd::broadcastInt (writePos) + simd::loadInts (ramp), length);

    // (d < longest ? d : longest), then (d > 1 ? d : 1), NaN landing on the upper limit.
    Float4 d = simd::minOf (simd::broadcast ((float) (delayLength - 2)), simd::load (delaySamples));
    d = simd::maxOf (simd::broadcast (1.0f), d);

    Float4 readPos = simd::toFloat (w) - d;
    readPos = readPos + simd::bitAnd (simd::lessThan (readPos, simd::broadcast (0.0f)),
                                      simd::broadcast ((float) delayLength));

    const Int4 whole = simd::truncateToInt (readPos);
    const Float4 frac = readPos - simd::toFloat (whole);
    const Int4 first = wrapDown (whole, length);
    alignas (16) std::int32_t i0[4];
    simd::storeInts (i0, first);

    // Each read takes a sample and its neighbour, loaded as a pair; only the line's last sample has
    // its neighbour at the start instead.
    Float4 pairs[4];
    if (simd::allTrue (simd::lessThan (first, length - simd::broadcastInt (1))))
    {
        for (int lane = 0; lane < 4; ++lane)
            pairs[lane] = simd::loadPair (line + i0[lane]);
    }
    else
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            const float pair[2] = { line[i0[lane]], line[i0[lane] + 1 < delayLength ? i0[lane] + 1 : 0] };
            pairs[lane] = simd::loadPair (pair);
        }
    }
    const Float4 low = simd::lowHalves (pairs[0], pairs[1]), high = simd::lowHalves (pairs[2], pairs[3]);
    const Float4 a = simd::evenLanes (low, high), b = simd::oddLanes (low, high);
    return a * (simd::broadcast (1.0f) - frac) + b * frac;
}
} // namespace

void delayLineBlock (std::vector<float>& delay, int& writePos, int delayLength, const float* x,
                     const float* delaySamples, int n, float* y)
{
    // Writing the whole block before reading is only the same as interleaving writes and reads if no
    // read reaches back to where a later sample of the block writes, i.e. almost a full line back.
    // In normal operation the delay is a few percent of the line; anything else goes sample by sample.
    const int padded = roundUpToFour (n);
    const Float4 limit = simd::broadcast ((float) (delayLength - n - 2));
    Float4 shortDelays = simd::lessThan (simd::load (delaySamples), limit);
    for (int i = 4; i < padded; i += 4)
        shortDelays = simd::bitAnd (shortDelays, simd::lessThan (simd::load (delaySamples + i), limit));

    if (! simd::allTrue (shortDelays))
    {
        for (int i = 0; i < n; ++i)
            y[i] = delayLineStep (delay, writePos, delayLength, x[i], delaySamples[i]);
        for (int i = n; i < padded; ++i)
            y[i] = 0.0f;
        return;
    }

    float* const line = delay.data();
    const int start = writePos;
    const int first = std::min (n, delayLength - start);
    copy (x, first, line + start);
    copy (x + first, n - first, line);

    for (int i = 0; i < padded; i += 4)
    {
        const int at = start + i < delayLength ? start + i : start + i - delayLength;
        simd::store (y + i, readFour (line, at, delayLength, delaySamples + i));
    }

    writePos = start + n < delayLength ? start + n : start + n - delayLength;
}

} // namespace brindle

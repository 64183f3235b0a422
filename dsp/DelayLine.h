#pragma once

#include "Simd.h"

#include <cstdint>
#include <vector>

namespace brindle::inline BRINDLE_TARGET
{

// One sample through a channel's delay line: writes x, then reads `delaySamples` behind it with
// linear interpolation. The delay is clamped to [1, delayLength - 2] samples.
inline float delayLineStep (std::vector<float>& delay, int& writePos, int delayLength, float x, float delaySamples)
{
    // Written so that a NaN delay lands on the upper limit, as fmin would have it, instead of
    // reaching the index arithmetic below; compiles to single instructions where fmin is a call.
    const float longest = (float) (delayLength - 2);
    float d = delaySamples < longest ? delaySamples : longest;
    d = d > 1.0f ? d : 1.0f;

    // Writing first makes a delay of exactly one sample return the previous input.
    float* const line = delay.data();
    line[writePos] = x;

    // The clamp keeps writePos − d above −delayLength, so one wrap is enough.
    float readPos = (float) writePos - d;
    if (readPos < 0.0f)
        readPos += (float) delayLength;

    // A read position just below zero can round up to delayLength itself after the wrap.
    const int whole = (int) readPos;
    const int i0 = whole < delayLength ? whole : whole - delayLength;
    const int i1 = i0 + 1 < delayLength ? i0 + 1 : 0;
    const float frac = readPos - (float) whole;
    const float y = line[i0] * (1.0f - frac) + line[i1] * frac;

    writePos = writePos + 1 == delayLength ? 0 : writePos + 1;
    return y;
}

// n samples through a channel's delay line with the same results as n calls of delayLineStep, for
// 1 ≤ n ≤ OS4::maxBlock, read four at a time. Construction writes the block's input into the line;
// when a delay reaches back so far that later writes would show through, it instead runs the whole
// block sample by sample right away, into `scratch`. delaySamples is read up to n rounded up to four.
class DelayBlock
{
public:
    DelayBlock (std::vector<float>& delay, int& writePos, int delayLength, const float* x, const float* delaySamples,
                int n, float* scratch);

    // The delayed samples of the group of four starting at sample i (past n: values to ignore).
    simd::Float4 read (int i) const;

private:
    const float* line;
    int start;
    int delayLength;
    const float* delaySamples;
    const float* stepped; // null when reading from the line
};

namespace detail
{
// x − length where x ≥ length, lane by lane.
inline simd::Int4 wrapDown (simd::Int4 x, simd::Int4 length)
{
    return x - simd::bitAndNot (simd::lessThan (x, length), length);
}

// Four reads at once, each as delayLineStep computes it: the delay clamped, the read position
// wrapped, two neighbours interpolated. writePos is that of the first of the four samples.
inline simd::Float4 readFour (const float* line, int writePos, int delayLength, const float* delaySamples)
{
    alignas (16) static constexpr std::int32_t ramp[4] = { 0, 1, 2, 3 };
    const simd::Int4 length = simd::broadcastInt (delayLength);
    const simd::Int4 w = wrapDown (simd::broadcastInt (writePos) + simd::loadInts (ramp), length);

    // (d < longest ? d : longest), then (d > 1 ? d : 1), NaN landing on the upper limit.
    simd::Float4 d = simd::minOf (simd::broadcast ((float) (delayLength - 2)), simd::load (delaySamples));
    d = simd::maxOf (simd::broadcast (1.0f), d);

    simd::Float4 readPos = simd::toFloat (w) - d;
    readPos = readPos + simd::bitAnd (simd::lessThan (readPos, simd::broadcast (0.0f)),
                                      simd::broadcast ((float) delayLength));

    const simd::Int4 whole = simd::truncateToInt (readPos);
    const simd::Float4 frac = readPos - simd::toFloat (whole);
    const simd::Int4 first = wrapDown (whole, length);
    alignas (16) std::int32_t i0[4];
    simd::storeInts (i0, first);

    // Each read takes a sample and its neighbour, loaded as a pair; only the line's last sample has
    // its neighbour at the start instead.
    simd::Float4 pairs[4];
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
    const simd::Float4 low = simd::lowHalves (pairs[0], pairs[1]), high = simd::lowHalves (pairs[2], pairs[3]);
    const simd::Float4 a = simd::evenLanes (low, high), b = simd::oddLanes (low, high);
    return a * (simd::broadcast (1.0f) - frac) + b * frac;
}
} // namespace detail

inline simd::Float4 DelayBlock::read (int i) const
{
    if (stepped != nullptr)
        return simd::load (stepped + i);
    const int at = start + i < delayLength ? start + i : start + i - delayLength;
    return detail::readFour (line, at, delayLength, delaySamples + i);
}

} // namespace brindle::inline BRINDLE_TARGET

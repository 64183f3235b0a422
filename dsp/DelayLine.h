#pragma once

#include <vector>

namespace brindle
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
// 1 ≤ n ≤ OS4::maxBlock. delaySamples is read and y written up to n rounded up to four.
void delayLineBlock (std::vector<float>& delay, int& writePos, int delayLength, const float* x,
                     const float* delaySamples, int n, float* y);

} // namespace brindle

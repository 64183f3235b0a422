#include "TargetPrelude.h"

#include "DelayLine.h"

#include "Simd.h"

#include <algorithm>

namespace brindle::inline BRINDLE_TARGET
{

namespace
{
using simd::Float4;

// A short copy; the library's memcpy is built for long ones.
void copy (const float* from, int n, float* to)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        simd::store (to + i, simd::load (from + i));
    for (; i < n; ++i)
        to[i] = from[i];
}
} // namespace

DelayBlock::DelayBlock (std::vector<float>& delay, int& writePos, int delayLength, const float* x,
                        const float* delaySamples, int n, float* scratch)
    : line (delay.data()), start (writePos), delayLength (delayLength), delaySamples (delaySamples), stepped (nullptr)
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
            scratch[i] = delayLineStep (delay, writePos, delayLength, x[i], delaySamples[i]);
        for (int i = n; i < padded; ++i)
            scratch[i] = 0.0f;
        stepped = scratch;
        return;
    }

    const int first = std::min (n, delayLength - start);
    copy (x, first, delay.data() + start);
    copy (x + first, n - first, delay.data());
    writePos = start + n < delayLength ? start + n : start + n - delayLength;
}

} // namespace brindle::inline BRINDLE_TARGET

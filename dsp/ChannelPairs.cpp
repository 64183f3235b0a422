#include "EngineChunk.h"

#include "Simd.h"

namespace brindle::chunk
{

template <int numChannels>
void interleave (const float (&channels)[2][size], int n, float* pairs)
{
    for (int i = 0; i < n; i += 4)
    {
        const simd::Float4 first = simd::load (channels[0] + i);
        const simd::Float4 second = numChannels == 2 ? simd::load (channels[1] + i) : simd::broadcast (0.0f);
        simd::store (pairs + 2 * i, simd::interleaveLow (first, second));
        simd::store (pairs + 2 * i + 4, simd::interleaveHigh (first, second));
    }
}

template <int numChannels>
void deinterleave (const float* pairs, int n, float (&channels)[2][size])
{
    for (int i = 0; i < n; i += 4)
    {
        const simd::Float4 low = simd::load (pairs + 2 * i), high = simd::load (pairs + 2 * i + 4);
        simd::store (channels[0] + i, simd::evenLanes (low, high));
        if (numChannels == 2)
            simd::store (channels[1] + i, simd::oddLanes (low, high));
    }
}

template void interleave<1> (const float (&)[2][size], int, float*);
template void interleave<2> (const float (&)[2][size], int, float*);
template void deinterleave<1> (const float*, int, float (&)[2][size]);
template void deinterleave<2> (const float*, int, float (&)[2][size]);

} // namespace brindle::chunk

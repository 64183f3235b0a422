#pragma once

#include "OS4.h"
#include "Simd.h"

namespace brindle::inline BRINDLE_TARGET
{

// The oversampler's coefficients as the block filters read them. With SSE and NEON each one comes
// spread across a vector's four lanes (the oversampler keeps them so from its design), since a
// broadcast there costs more than a load; with AVX a broadcast load is as cheap as a load.
class OS4Coefficients
{
public:
    explicit OS4Coefficients (const OS4& os);

    // poly[j / 16][j % 16] and h[j] in every lane.
    template <typename V>
    V interpolation (int j) const
    {
#if defined(BRINDLE_SIMD_AVX)
        return simd::VectorTraits<V>::constant (poly[j]);
#else
        return simd::loadAligned (spreadPoly[j]);
#endif
    }

    template <typename V>
    V decimation (int j) const
    {
#if defined(BRINDLE_SIMD_AVX)
        return simd::VectorTraits<V>::constant (h[j]);
#else
        return simd::loadAligned (spreadH[j]);
#endif
    }

private:
#if defined(BRINDLE_SIMD_AVX)
    const float* poly;
    const float* h;
#else
    const float (*spreadPoly)[4];
    const float (*spreadH)[4];
#endif
};

// The same as n calls of the oversampler's single-sample steps, with identical results, for
// 1 ≤ n ≤ OS4::maxBlock. upsampleBlock reads x[0 … n−1] and fills y up to the next multiple of four
// (past n from zeros); downsampleBlocks reads o likewise, uses its history slots as scratch, and
// writes out up to the next multiple of four. It takes `channels` (1 or 2) oversamplers designed
// alike, the samples of one block each: their filters run together, on the coefficients of the first.
void upsampleBlock (OS4& os, const float* x, int n, OS4::Streams& y, const OS4Coefficients& coefficients);
void downsampleBlocks (OS4* const* os, OS4::Streams* const* o, int channels, int n, float* const* out,
                       const OS4Coefficients& coefficients);

} // namespace brindle::inline BRINDLE_TARGET

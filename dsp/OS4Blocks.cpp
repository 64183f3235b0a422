#include "TargetPrelude.h"

#include "OS4Blocks.h"

namespace brindle::inline BRINDLE_TARGET
{

namespace
{
using simd::Float4;
using simd::Wide;

// x[0 … n−1] followed by zeros up to the next multiple of four.
void copyPadded (const float* x, int n, float* to)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        simd::store (to + i, simd::load (x + i));
    for (; i < roundUpToFour (n); ++i)
        to[i] = i < n ? x[i] : 0.0f;
}

// Kernels stay out of line: inlined into the loops over groups, the compiler shares the loads of
// neighbouring passes and spills them, which costs more than it saves.

// The four phases of `groups` consecutive groups of base samples at i (as many per group as V has
// lanes), from the unrolled input line; the groups share each coefficient load, and each phase sums
// its taps in the single-sample order.
template <typename V, int groups>
[[gnu::noinline]] void interpolate (const float* line, int i, const OS4Coefficients& coefficients, OS4::Streams& y)
{
    constexpr int width = simd::lanesOf<V>;
    V acc[groups][4];
    for (auto& group : acc)
        for (V& a : group)
            a = simd::VectorTraits<V>::constant (0.0f);

    // One base pointer and constant offsets, so every load is a single addressing mode.
    const float* const at = line + i;

#pragma GCC unroll 16
    for (int m = 0; m < 16; ++m)
    {
        V input[groups];
        for (int g = 0; g < groups; ++g)
            input[g] = simd::load<V> (at + width * g - m);
        for (int p = 0; p < 4; ++p)
        {
            const V coefficient = coefficients.interpolation<V> (16 * p + m);
            for (int g = 0; g < groups; ++g)
                acc[g][p] = acc[g][p] + coefficient * input[g];
        }
    }

    for (int g = 0; g < groups; ++g)
        for (int p = 0; p < 4; ++p)
            simd::store (y.at (p) + i + width * g, acc[g][p]);
}

// A decimation pass handles `vectors` groups `spacing` samples apart, in each of `channels` channels:
// their sums are independent (more of them overlap in the processor) and share the coefficient
// loads. Spaced 16 apart, the groups of a channel read disjoint inputs (nothing for the compiler to
// share and spill). Each output still sums its taps in the single-sample order.
constexpr int kSpacing = 16;

// Decimated samples of the groups at i, i + spacing, …: tap j = 4a + b weighs sub-sample 3 − b of
// the base sample a before.
template <typename V, int vectors, int spacing, int channels>
[[gnu::noinline]] void decimate (OS4::Streams* const* o, int i, const OS4Coefficients& coefficients, float* const* out)
{
    V acc[channels][vectors];
    const float* at[channels];
    for (int c = 0; c < channels; ++c)
    {
        for (V& a : acc[c])
            a = simd::VectorTraits<V>::constant (0.0f);
        at[c] = o[c]->at (0) + i;
    }
    constexpr int stride = OS4::historyLength + OS4::maxBlock; // from one stream to the next

    // Two taps' worth of base samples per pass: fully unrolled, the compiler hoists every coefficient
    // load and spills them.
#pragma GCC unroll 1
    for (int pair = 0; pair < 16; pair += 2)
        for (int a = pair; a < pair + 2; ++a)
            for (int b = 0; b < 4; ++b)
            {
                const V coefficient = coefficients.decimation<V> (4 * a + b);
                for (int c = 0; c < channels; ++c)
                    for (int v = 0; v < vectors; ++v)
                        acc[c][v] =
                            acc[c][v] + coefficient * simd::load<V> (at[c] + stride * (3 - b) + spacing * v - a);
            }

    for (int c = 0; c < channels; ++c)
        for (int v = 0; v < vectors; ++v)
            simd::store (out[c] + i + spacing * v, acc[c][v]);
}

// Runs of passes covering spacing · vectors samples at a time, from `from` while they fit in padded.
template <typename V, int vectors, int spacing, int channels>
int decimateRuns (OS4::Streams* const* o, int from, int padded, const OS4Coefficients& coefficients, float* const* out)
{
    constexpr int span = spacing * vectors;
    int i = from;
    for (; i + span <= padded; i += span)
        for (int q = 0; q < spacing; q += simd::lanesOf<V>)
            decimate<V, vectors, spacing, channels> (o, i + q, coefficients, out);
    return i;
}

// Channel by channel four or two passes spaced 16 apart where the block is long enough; the rest of
// both channels together where vectors are wide, so that a short block's few groups still share
// their coefficient loads.
template <int channels>
void decimateAll (OS4::Streams* const* o, int padded, const OS4Coefficients& coefficients, float* const* out)
{
    constexpr int width = simd::lanesOf<Wide>;
    int i = 0;
    for (int c = 0; c < channels; ++c)
    {
        i = decimateRuns<Wide, 4, kSpacing, 1> (o + c, 0, padded, coefficients, out + c);
        i = decimateRuns<Wide, 2, kSpacing, 1> (o + c, i, padded, coefficients, out + c);
    }
    if constexpr (width > 4)
    {
        i = decimateRuns<Wide, 2, width, channels> (o, i, padded, coefficients, out);
        i = decimateRuns<Wide, 1, width, channels> (o, i, padded, coefficients, out);
        decimateRuns<Float4, 1, 4, channels> (o, i, padded, coefficients, out);
    }
    else
    {
        // Four-lane vectors: four adjacent groups of both channels at once spill.
        for (int c = 0; c < channels; ++c)
            decimateRuns<Wide, 1, width, 1> (o + c, i, padded, coefficients, out + c);
    }
}
} // namespace

OS4Coefficients::OS4Coefficients (const OS4& os)
#if defined(BRINDLE_SIMD_AVX)
    : poly (&os.poly[0][0]), h (os.h)
#else
    : spreadPoly (os.spreadPoly), spreadH (os.spreadH)
#endif
{
}

void upsampleBlock (OS4& os, const float* x, int n, OS4::Streams& y, const OS4Coefficients& coefficients)
{
    auto& upHistory = os.upHistory;
    int& upPos = os.upPos;
    constexpr int maxBlock = OS4::maxBlock;
    // A block shorter than one group of four is cheaper one sample at a time than by unrolling the
    // ring and spreading the coefficients.
    if (n < 4)
    {
        for (int i = 0; i < 4; ++i)
        {
            const std::array<float, 4> phases = i < n ? os.upsample (x[i]) : std::array<float, 4> {};
            for (int p = 0; p < 4; ++p)
                y.at (p)[i] = phases[(size_t) p];
        }
        return;
    }

    // The ring unrolled into a line: 15 earlier inputs, oldest first, then the block, zero padded.
    // Read from a doubled copy of the ring, where the 15 are contiguous wherever the ring starts.
    constexpr int past = 15;
    alignas (16) float twice[32];
    for (int i = 0; i < 16; i += 4)
    {
        simd::store (twice + i, simd::load (upHistory + i));
        simd::store (twice + 16 + i, simd::load (upHistory + i));
    }
    alignas (16) float line[past + 1 + maxBlock];
    const float* const oldest = twice + ((upPos + 1) & 15);
    for (int i = 0; i < 16; i += 4)
        simd::store (line + i, simd::load (oldest + i)); // the 16th value is overwritten next
    const int padded = roundUpToFour (n);
    copyPadded (x, n, line + past);

    // Pairs of the widest groups where vectors are wide enough to leave registers for that; then
    // single groups, then four-sample groups for the rest.
    constexpr int wide = simd::lanesOf<Wide>;
    constexpr int paired = wide > 4 ? 2 : 1;
    int i = 0;
    for (; i + paired * wide <= padded; i += paired * wide)
        interpolate<Wide, paired> (line + past, i, coefficients, y);
    for (; i + wide <= padded; i += wide)
        interpolate<Wide, 1> (line + past, i, coefficients, y);
    for (; i < padded; i += 4)
        interpolate<Float4, 1> (line + past, i, coefficients, y);

    // Back into the ring: the 16 newest inputs (some of them from before the block when it is short,
    // rewritten unchanged), read from a doubled copy where they lie in the ring's order.
    const int position = (upPos + n) & 15;
    upPos = position;
    alignas (16) float newest[32];
    const float* const last = line + past + n - 16;
    for (int i = 0; i < 16; i += 4)
    {
        const Float4 values = simd::load (last + i);
        simd::store (newest + i, values);
        simd::store (newest + 16 + i, values);
    }
    for (int i = 0; i < 16; i += 4)
        simd::store (upHistory + i, simd::load (newest + 16 - position + i));
}

namespace
{
// The 16 earlier base samples' sub-samples go in front of each stream: the ring holds them base
// sample by base sample, the streams sub-sample phase by phase.
void historyIntoStreams (const OS4& os, OS4::Streams& o)
{
    const auto& downHistory = os.downHistory;
    const int downPos = os.downPos;
    if ((downPos & 3) == 0)
    {
        for (int a = 16; a > 0; a -= 4)
        {
            Float4 rows[4];
            for (int k = 0; k < 4; ++k) // base samples a, a − 1, a − 2, a − 3 before
                rows[k] = simd::load (downHistory + ((downPos - 4 * (a - k)) & 63));
            simd::transpose (rows[0], rows[1], rows[2], rows[3]);
            for (int q = 0; q < 4; ++q)
                simd::store (o.at (q) - a, rows[q]);
        }
    }
    else
    {
        for (int a = 1; a <= 16; ++a)
            for (int q = 0; q < 4; ++q)
                o.at (q)[-a] = downHistory[(downPos - 4 * a + q) & 63];
    }
}

// Back into the ring: the 16 newest base samples, some of them from before the block when it is
// short (rewritten unchanged).
void historyFromStreams (OS4& os, const OS4::Streams& o, int n)
{
    auto& downHistory = os.downHistory;
    // A copy: the vector stores into the ring could otherwise change it for all the compiler knows.
    const int downPos = os.downPos;
    if ((downPos & 3) == 0)
    {
        for (int i = n - 16; i < n; i += 4)
        {
            Float4 columns[4];
            for (int q = 0; q < 4; ++q)
                columns[q] = simd::load (o.at (q) + i);
            simd::transpose (columns[0], columns[1], columns[2], columns[3]);
            for (int k = 0; k < 4; ++k)
                simd::store (downHistory + ((downPos + 4 * (i + k)) & 63), columns[k]);
        }
    }
    else
    {
        for (int i = n - 16; i < n; ++i)
            for (int q = 0; q < 4; ++q)
                downHistory[(downPos + 4 * i + q) & 63] = o.at (q)[i];
    }
    os.downPos = (downPos + 4 * n) & 63;
}
} // namespace

void downsampleBlocks (OS4* const* os, OS4::Streams* const* o, int channels, int n, float* const* out,
                       const OS4Coefficients& coefficients)
{
    if (n < 4)
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 4; ++i)
            {
                const OS4::Streams& streams = *o[c];
                out[c][i] = i < n ? os[c]->downsample ({ streams.at (0)[i], streams.at (1)[i], streams.at (2)[i],
                                                         streams.at (3)[i] })
                                  : 0.0f;
            }
        return;
    }

    for (int c = 0; c < channels; ++c)
        historyIntoStreams (*os[c], *o[c]);
    if (channels == 2)
        decimateAll<2> (o, roundUpToFour (n), coefficients, out);
    else
        decimateAll<1> (o, roundUpToFour (n), coefficients, out);
    for (int c = 0; c < channels; ++c)
        historyFromStreams (*os[c], *o[c], n);
}

} // namespace brindle::inline BRINDLE_TARGET

#include "OS4.h"

#include "Simd.h"

#include <cmath>
#include <numbers>

namespace brindle
{

namespace
{
using simd::Float4;

int roundUpToFour (int n)
{
    return (n + 3) & ~3;
}

// x[0 … n−1] followed by zeros up to the next multiple of four.
void copyPadded (const float* x, int n, float* to)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        simd::store (to + i, simd::load (x + i));
    for (; i < roundUpToFour (n); ++i)
        to[i] = i < n ? x[i] : 0.0f;
}

// The filters run over groups of four base samples. A decimation pass handles `vectors` groups
// spaced 16 samples apart: their sums are independent (more of them overlap in the processor) and
// they read disjoint inputs (nothing for the compiler to share and spill). Each output still sums
// its taps in the single-sample order.
constexpr int kSpacing = 16;

// Groups of a block of `groups` in the order the passes take them: q, q + 4, q + 8, q + 12 for
// `vectors` of them at a time within each run of 4 · vectors groups, single groups at the end.
template <int vectors, typename Pass, typename Single>
void forEachGroup (int groups, Pass pass, Single single)
{
    constexpr int span = 4 * vectors;
    int g = 0;
    for (; g + span <= groups; g += span)
        for (int q = 0; q < 4; ++q)
            pass (4 * (g + q));
    for (; g < groups; ++g)
        single (4 * g);
}

// Kernels stay out of line: inlined into the loops over groups, the compiler shares the loads of
// neighbouring passes and spills them, which costs more than it saves.

// The four phases of the group of four base samples at i, from the unrolled input line; each phase
// sums its taps in the single-sample order.
[[gnu::noinline]] void interpolate (const float* line, int i, const float (&coefficient)[64][4], OS4::Streams& y)
{
    Float4 acc[4];
    for (Float4& a : acc)
        a = simd::broadcast (0.0f);

    // One base pointer and constant offsets, so every load is a single addressing mode.
    const float* const at = line + i;

#pragma GCC unroll 16
    for (int m = 0; m < 16; ++m)
    {
        const Float4 input = simd::load (at - m);
        for (int p = 0; p < 4; ++p)
            acc[p] = acc[p] + simd::loadAligned (coefficient[16 * p + m]) * input;
    }

    for (int p = 0; p < 4; ++p)
        simd::store (y.at (p) + i, acc[p]);
}

// Decimated samples of the groups at i, i + 16, …: tap j = 4a + b weighs sub-sample 3 − b of the
// base sample a before.
template <int vectors>
[[gnu::noinline]] void decimate (const OS4::Streams& o, int i, const float (&coefficient)[64][4], float* out)
{
    Float4 acc[vectors];
    for (Float4& a : acc)
        a = simd::broadcast (0.0f);

    const float* const at = o.at (0) + i;
    constexpr int stride = OS4::historyLength + OS4::maxBlock; // from one stream to the next

    // Two taps' worth of base samples per pass: fully unrolled, the compiler hoists every coefficient
    // load and spills them.
#pragma GCC unroll 1
    for (int pair = 0; pair < 16; pair += 2)
        for (int a = pair; a < pair + 2; ++a)
            for (int b = 0; b < 4; ++b)
                for (int v = 0; v < vectors; ++v)
                    acc[v] = acc[v] + simd::loadAligned (coefficient[4 * a + b]) * simd::load (at + stride * (3 - b) + kSpacing * v - a);

    for (int v = 0; v < vectors; ++v)
        simd::store (out + i + kSpacing * v, acc[v]);
}
} // namespace

void OS4::design (double fs, double fc)
{
    const double pi = std::numbers::pi;
    const double r = fc / fs;

    // The running sum adds the float-rounded taps, so the normalised filter sums to 1 as stored.
    double sum = 0.0;
    for (int n = 0; n < 64; ++n)
    {
        const double d = n - 31.5;
        const double sinc = std::sin (2.0 * pi * r * d) / (pi * d);
        const double window = 0.42 - 0.5 * std::cos (2.0 * pi * n / 63.0) + 0.08 * std::cos (4.0 * pi * n / 63.0);
        h[n] = (float) (window * sinc);
        sum += (double) h[n];
    }

    for (int n = 0; n < 64; ++n)
        h[n] = (float) ((double) h[n] / sum);

    // Scaled by 4 to make up for the three zeros stuffed between base-rate samples.
    for (int p = 0; p < 4; ++p)
        for (int m = 0; m < 16; ++m)
            poly[p][m] = 4.0f * h[4 * m + p];

    for (float& v : upHistory)
        v = 0.0f;
    for (float& v : downHistory)
        v = 0.0f;
    upPos = 0;
    downPos = 0;
}

namespace
{
// The single-sample steps of several oversamplers at once (the channels of one sample), their
// sums interleaved so that the chains of additions overlap.
template <int count>
void upsampleEach (OS4* const (&os)[count], const float (&x)[count], std::array<float, 4>* y)
{
    // The four phases side by side: each lane sums its taps in order, m = 0 (the newest input) first.
    Float4 acc[count];
    for (int c = 0; c < count; ++c)
    {
        os[c]->upHistory[os[c]->upPos & 15] = x[c];
        acc[c] = simd::broadcast (0.0f);
    }
    for (int block = 0; block < 16; block += 4)
    {
        Float4 column[count][4];
        for (int c = 0; c < count; ++c)
        {
            for (int p = 0; p < 4; ++p)
                column[c][p] = simd::load (os[c]->poly[p] + block);
            simd::transpose (column[c][0], column[c][1], column[c][2], column[c][3]);
        }
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < count; ++c)
                acc[c] = acc[c] + column[c][k] * simd::broadcast (os[c]->upHistory[(os[c]->upPos - block - k) & 15]);
    }
    for (int c = 0; c < count; ++c)
    {
        os[c]->upPos = (os[c]->upPos + 1) & 15;
        simd::store (y[c].data(), acc[c]);
    }
}

template <int count>
void downsampleEach (OS4* const (&os)[count], const std::array<float, 4>* o, float* out)
{
    bool grouped = true;
    for (int c = 0; c < count; ++c)
    {
        OS4& d = *os[c];
        for (int i = 0; i < 4; ++i)
            d.downHistory[(d.downPos + i) & 63] = o[c][(size_t) i];
        d.downPos = (d.downPos + 4) & 63;
        grouped = grouped && (d.downPos & 3) == 0;
    }

    // Only the output aligned with the newest sub-sample is needed; the other phases are skipped.
    // Summed strictly in tap order, j = 0 (the newest value) first; four products at a time where
    // the ring holds them as whole groups of four.
    float acc[count];
    for (float& a : acc)
        a = 0.0f;
    if (grouped)
    {
        for (int j = 0; j < 64; j += 4)
        {
            Float4 products[count];
            for (int c = 0; c < count; ++c)
            {
                const OS4& d = *os[c];
                products[c] = simd::load (d.h + j) * simd::reversed (simd::load (d.downHistory + ((d.downPos - 4 - j) & 63)));
            }
            for (int c = 0; c < count; ++c)
                acc[c] += simd::laneOf<0> (products[c]);
            for (int c = 0; c < count; ++c)
                acc[c] += simd::laneOf<1> (products[c]);
            for (int c = 0; c < count; ++c)
                acc[c] += simd::laneOf<2> (products[c]);
            for (int c = 0; c < count; ++c)
                acc[c] += simd::laneOf<3> (products[c]);
        }
    }
    else
    {
        for (int j = 0; j < 64; ++j)
            for (int c = 0; c < count; ++c)
                acc[c] += os[c]->h[j] * os[c]->downHistory[(os[c]->downPos - 1 - j) & 63];
    }
    for (int c = 0; c < count; ++c)
        out[c] = acc[c];
}
} // namespace

std::array<float, 4> OS4::upsample (float x)
{
    std::array<float, 4> y;
    upsampleEach<1> ({ this }, { x }, &y);
    return y;
}

float OS4::downsample (const std::array<float, 4>& o)
{
    float v;
    downsampleEach<1> ({ this }, &o, &v);
    return v;
}

void OS4::upsample (OS4& first, float x0, OS4& second, float x1, std::array<float, 4> (&y)[2])
{
    upsampleEach<2> ({ &first, &second }, { x0, x1 }, y);
}

void OS4::downsample (OS4& first, const std::array<float, 4>& o0, OS4& second, const std::array<float, 4>& o1,
                      float (&out)[2])
{
    const std::array<float, 4> o[2] = { o0, o1 };
    downsampleEach<2> ({ &first, &second }, o, out);
}

OS4::SpreadCoefficients::SpreadCoefficients (const OS4& os)
{
    for (int j = 0; j < 64; ++j)
    {
        simd::store (interpolation[j], simd::broadcast (os.poly[j / 16][j % 16]));
        simd::store (decimation[j], simd::broadcast (os.h[j]));
    }
}

void OS4::upsample (const float* x, int n, Streams& y, const SpreadCoefficients& spread)
{
    // A block shorter than one group of four is cheaper one sample at a time than by unrolling the
    // ring and spreading the coefficients.
    if (n < 4)
    {
        for (int i = 0; i < 4; ++i)
        {
            const std::array<float, 4> phases = i < n ? upsample (x[i]) : std::array<float, 4> {};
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

    const auto& coefficient = spread.interpolation;

    for (int i = 0; i < padded; i += 4)
        interpolate (line + past, i, coefficient, y);

    for (int j = n > 16 ? n - 16 : 0; j < n; ++j)
        upHistory[(upPos + j) & 15] = x[j];
    upPos = (upPos + n) & 15;
}

void OS4::downsample (Streams& o, int n, float* out, const SpreadCoefficients& spread)
{
    if (n < 4)
    {
        for (int i = 0; i < 4; ++i)
            out[i] = i < n ? downsample ({ o.at (0)[i], o.at (1)[i], o.at (2)[i], o.at (3)[i] }) : 0.0f;
        return;
    }

    // The 16 earlier base samples' sub-samples go in front of each stream: the ring holds them
    // base sample by base sample, the streams sub-sample phase by phase.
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

    const auto& coefficient = spread.decimation;

    const int padded = roundUpToFour (n);
    forEachGroup<4> (
        padded / 4, [&] (int i) { decimate<4> (o, i, coefficient, out); },
        [&] (int i) { decimate<1> (o, i, coefficient, out); });

    // Back into the ring: the 16 newest base samples, some of them from before the block when it
    // is short (rewritten unchanged).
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
    downPos = (downPos + 4 * n) & 63;
}

} // namespace brindle

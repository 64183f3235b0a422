#include "OS4.h"

#include "Simd.h"

#include <cmath>
#include <numbers>

namespace brindle
{

namespace
{
using simd::Float4;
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
        {
            poly[p][m] = 4.0f * h[4 * m + p];
            polyByTap[m][p] = poly[p][m];
        }

    for (int j = 0; j < 64; ++j)
        for (int lane = 0; lane < 4; ++lane)
        {
            spreadPoly[j][lane] = poly[j / 16][j % 16];
            spreadH[j][lane] = h[j];
        }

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
    for (int m = 0; m < 16; ++m)
        for (int c = 0; c < count; ++c)
            acc[c] = acc[c]
                     + simd::load (os[c]->polyByTap[m]) * simd::broadcast (os[c]->upHistory[(os[c]->upPos - m) & 15]);
    for (int c = 0; c < count; ++c)
    {
        os[c]->upPos = (os[c]->upPos + 1) & 15;
        simd::store (y[c].data(), acc[c]);
    }
}

template <int count>
void downsampleEach (OS4* const (&os)[count], const std::array<float, 4>* o, float* out)
{
    static_assert (count == 1 || count == 2);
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
    // Summed strictly in tap order, j = 0 (the newest value) first. Where the ring holds whole groups
    // of four, four products at a time, and the channels' sums side by side in the two low lanes.
    if (grouped)
    {
        Float4 acc = simd::broadcast (0.0f);
        for (int j = 0; j < 64; j += 4)
        {
            Float4 products[2] = { simd::broadcast (0.0f), simd::broadcast (0.0f) };
            for (int c = 0; c < count; ++c)
            {
                const OS4& d = *os[c];
                products[c] = simd::load (d.h + j) * simd::reversed (simd::load (d.downHistory + ((d.downPos - 4 - j) & 63)));
            }
            // Taps j and j + 1 of both channels, then j + 2 and j + 3.
            const Float4 first = simd::interleaveLow (products[0], products[1]);
            const Float4 second = simd::interleaveHigh (products[0], products[1]);
            acc = acc + first;
            acc = acc + simd::highHalves (first, first);
            acc = acc + second;
            acc = acc + simd::highHalves (second, second);
        }
        alignas (16) float sums[4];
        simd::store (sums, acc);
        for (int c = 0; c < count; ++c)
            out[c] = sums[c];
        return;
    }

    float acc[count];
    for (float& a : acc)
        a = 0.0f;
    for (int j = 0; j < 64; ++j)
        for (int c = 0; c < count; ++c)
            acc[c] += os[c]->h[j] * os[c]->downHistory[(os[c]->downPos - 1 - j) & 63];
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

} // namespace brindle

#include "OS4.h"

#include <cmath>
#include <numbers>

namespace brindle
{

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

std::array<float, 4> OS4::upsample (float x)
{
    upHistory[upPos] = x;

    std::array<float, 4> y {};
    for (int p = 0; p < 4; ++p)
    {
        float acc = 0.0f;
        for (int m = 0; m < 16; ++m)
            acc += poly[p][m] * upHistory[(upPos - m + 16) % 16];
        y[(size_t) p] = acc;
    }

    upPos = (upPos + 1) % 16;
    return y;
}

float OS4::downsample (const std::array<float, 4>& o)
{
    for (int i = 0; i < 4; ++i)
        downHistory[(downPos + i) % 64] = o[(size_t) i];
    downPos = (downPos + 4) % 64;

    // Only the output aligned with the newest sub-sample is needed; the other phases are skipped.
    float acc = 0.0f;
    for (int j = 0; j < 64; ++j)
        acc += h[j] * downHistory[(downPos - 1 - j + 64) % 64];
    return acc;
}

} // namespace brindle

#include "ToneAnalysis.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace measure
{

namespace
{
// Solves the 3 × 3 symmetric system m · v = r by Cramer's rule.
void solve3 (const double m[3][3], const double r[3], double v[3])
{
    auto det = [] (const double a[3][3])
    {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det (m);
    for (int col = 0; col < 3; ++col)
    {
        double a[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                a[i][j] = j == col ? r[i] : m[i][j];
        v[col] = det (a) / d;
    }
}
} // namespace

Tone fitTone (std::span<const float> signal, double cyclesPerSample)
{
    // Basis sin, cos and 1, stepped by rotation (one complex multiply per sample instead of two
    // library calls; the rounding drift over a window is around 1e-12). Normal equations in double.
    double m[3][3] = {}, r[3] = {};
    const double w = 2.0 * std::numbers::pi * cyclesPerSample;
    const double stepSin = std::sin (w), stepCos = std::cos (w);
    double s = 0.0, c = 1.0;
    for (float x : signal)
    {
        const double b[3] = {s, c, 1.0};
        for (int j = 0; j < 3; ++j)
        {
            r[j] += b[j] * x;
            for (int k = 0; k < 3; ++k)
                m[j][k] += b[j] * b[k];
        }
        const double next = s * stepCos + c * stepSin;
        c = c * stepCos - s * stepSin;
        s = next;
    }
    double v[3];
    solve3 (m, r, v);
    return {std::hypot (v[0], v[1]), std::atan2 (v[1], v[0])};
}

double Harmonics::thd() const
{
    double sum = 0.0;
    for (size_t k = 2; k < amplitude.size(); ++k)
        sum += amplitude[k] * amplitude[k];
    return std::sqrt (sum) / fundamental();
}

double Harmonics::relativeDb (int k) const
{
    return amplitudeToDb (amplitude[(size_t)k] / fundamental());
}

Harmonics measureHarmonics (std::span<const float> signal, double cyclesPerSample, int highest)
{
    Harmonics h;
    h.amplitude.assign ((size_t)highest + 1, 0.0);
    for (int k = 1; k <= highest; ++k)
        h.amplitude[(size_t)k] = fitTone (signal, k * cyclesPerSample).amplitude;
    return h;
}

double amplitudeToDb (double amplitude)
{
    return amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : -std::numeric_limits<double>::infinity();
}

} // namespace measure

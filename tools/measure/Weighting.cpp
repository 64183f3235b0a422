#include "Weighting.h"

#include <cmath>

namespace measure
{

double aWeightingGain (double hz)
{
    // IEC 61672-1 Annex E: poles at 20.598997, 107.65265, 737.86223 and 12194.217 Hz; +2.0 dB
    // (the standard's A1000) puts 1 kHz at 0 dB.
    const double f2 = hz * hz;
    const double p1 = 20.598997 * 20.598997, p2 = 107.65265 * 107.65265, p3 = 737.86223 * 737.86223,
                 p4 = 12194.217 * 12194.217;
    const double ra = p4 * f2 * f2 / ((f2 + p1) * std::sqrt ((f2 + p2) * (f2 + p3)) * (f2 + p4));
    return ra * std::pow (10.0, 2.0 / 20.0);
}

// Relative response in dB at the frequencies of the standard's table, as that table is commonly
// reproduced in flutter-meter manuals. The 0.2, 0.8, 4 and 20 Hz values (−30.6, −6.0, 0, −5.9 dB)
// also agree with an independent reproduction of the curve; between the points we interpolate.
const std::array<CurvePoint, 16> kFlutterWeightingCurve{{
    {0.2, -30.6},
    {0.315, -19.7},
    {0.4, -15.0},
    {0.63, -8.4},
    {0.8, -6.0},
    {1.0, -4.2},
    {1.6, -1.8},
    {2.0, -0.9},
    {4.0, 0.0},
    {6.3, -0.9},
    {10.0, -2.1},
    {20.0, -5.9},
    {40.0, -10.4},
    {63.0, -14.2},
    {100.0, -17.3},
    {200.0, -23.0},
}};

double flutterWeightingGain (double hz)
{
    if (hz <= 0.0)
        return 0.0;
    const auto& c = kFlutterWeightingCurve;
    size_t i = 0;
    while (i + 2 < c.size() && hz > c[i + 1].hz)
        ++i;
    const double t = std::log (hz / c[i].hz) / std::log (c[i + 1].hz / c[i].hz);
    const double db = c[i].db + t * (c[i + 1].db - c[i].db);
    return std::pow (10.0, db / 20.0);
}

} // namespace measure

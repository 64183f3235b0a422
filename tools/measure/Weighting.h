#pragma once

#include <array>

namespace measure
{

// A-weighting of IEC 61672-1 from its analytic pole frequencies, as a linear gain (1 at 1 kHz).
double aWeightingGain (double hz);

struct CurvePoint
{
    double hz;
    double db;
};

// The wow-and-flutter weighting of IEC 60386 / DIN 45507 (also AES6): its published response
// table, 0 dB at 4 Hz, about 6 dB per octave either side and a steeper fall below 0.5 Hz.
extern const std::array<CurvePoint, 16> kFlutterWeightingCurve;

// The curve as a linear gain: straight lines in dB over log frequency between the table points,
// continued with the slope of the end segments outside 0.2 … 200 Hz; 0 at 0 Hz.
double flutterWeightingGain (double hz);

} // namespace measure

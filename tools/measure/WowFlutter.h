#pragma once

#include "FrequencyDemodulator.h"

#include <vector>

namespace measure
{

// Wow and flutter of a deviation track, in percent of the nominal frequency.
struct WowFlutterFigures
{
    double weightedPeak = 0.0;   // largest excursion of the weighted deviation (no meter ballistics)
    double weightedRms = 0.0;    // RMS of the weighted deviation
    double unweightedPeak = 0.0; // the same over the unweighted band, 0.5 … 200 Hz
    double unweightedRms = 0.0;
};

struct SpectrumLine
{
    double hz;
    double percent; // peak deviation of a sine component at this frequency
};

// The figures and the spectrum are read from the central 10 s of a track (AES6 asks for at least
// 5 s); what lies either side, at least 2 s, keeps the filters clear of the track's edges.
constexpr double kReadSeconds = 10.0;
constexpr double kGuardSeconds = 2.0;

// Filters the whole track (mean removed, tapered to zero outside the read window) and reads the
// figures from the window.
WowFlutterFigures wowFlutterFigures (const DeviationTrack& track);

// Amplitude spectrum of the deviation in the read window (Hann window, 0.1 Hz bins, no averaging),
// from the lowest bin up to `highestHz`.
std::vector<SpectrumLine> deviationSpectrum (const DeviationTrack& track, double highestHz);

} // namespace measure

#pragma once

#include <span>
#include <vector>

namespace measure
{

// Amplitude (peak) and phase of one sine component.
struct Tone
{
    double amplitude = 0.0;
    double phase = 0.0;
};

// Least-squares fit of a sine of known frequency plus a constant offset. Exact for a pure tone on
// any window length; other components leak in only as far as they are not orthogonal to it, which
// over a whole number of their periods they are.
Tone fitTone (std::span<const float> signal, double cyclesPerSample);

// Amplitudes of the fundamental (index 1) and its harmonics up to `highest` (index 0 unused).
struct Harmonics
{
    std::vector<double> amplitude;

    double fundamental() const { return amplitude[1]; }
    // Total harmonic distortion as a fraction of the fundamental, over harmonics 2 … highest.
    double thd() const;
    // Level of harmonic k relative to the fundamental, dB.
    double relativeDb (int k) const;
};

// For a window holding a whole number of fundamental periods, where every harmonic is orthogonal
// to the others and fitting them one at a time is exact.
Harmonics measureHarmonics (std::span<const float> signal, double cyclesPerSample, int highest);

double amplitudeToDb (double amplitude);

} // namespace measure

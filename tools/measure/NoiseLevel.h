#pragma once

#include <span>

namespace measure
{

// Levels in dBFS on the AES17 scale, where a full-scale sine reads 0 dBFS (RMS + 3.01 dB).
struct NoiseLevels
{
    double unweightedDbfs = 0.0; // 20 Hz … 20 kHz
    double aWeightedDbfs = 0.0;
};

// From the power spectrum of the whole signal (one rectangular window, no averaging needed for the
// total power); −inf for digital silence.
NoiseLevels noiseLevels (std::span<const float> signal, double sampleRate);

} // namespace measure

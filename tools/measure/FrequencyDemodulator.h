#pragma once

#include <span>
#include <vector>

namespace measure
{

// The frequency deviation of a test tone over time, as a fraction of its nominal frequency
// (0.01 = 1 %), sampled at `rate` Hz.
struct DeviationTrack
{
    double rate = 0.0;
    std::vector<double> deviation;
};

// The discriminator of a flutter meter: mixes the tone down to 0 Hz with its nominal frequency,
// low-passes and decimates the complex result to 1 kHz (flat to about 270 Hz) and differentiates
// its phase. `sampleRate` must be a whole multiple of 6 kHz.
DeviationTrack demodulateTone (std::span<const float> signal, double sampleRate, double toneHz);

} // namespace measure

#pragma once

#include "Measurements.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

// Devices and signals whose measurements are known in closed form.
namespace testsignals
{

inline std::vector<float> sine (int count, double cyclesPerSample, double amplitude, double phase = 0.0)
{
    std::vector<float> v ((size_t)count);
    for (int i = 0; i < count; ++i)
        v[(size_t)i] = (float)(amplitude * std::sin (2.0 * std::numbers::pi * cyclesPerSample * i + phase));
    return v;
}

// A device built from a memoryless curve.
template <typename Curve> measure::DeviceFactory shaper (Curve curve)
{
    return [curve]
    {
        return measure::Device (
            [curve] (float* x, int n)
            {
                for (int i = 0; i < n; ++i)
                    x[i] = (float)curve ((double)x[i]);
            });
    };
}

// A delay line whose delay, in samples, follows delayAt (sample index), read with linear
// interpolation: a tape transport with a known speed error.
template <typename DelayCurve> measure::DeviceFactory delayLine (DelayCurve delayAt)
{
    return [delayAt]
    {
        struct State
        {
            std::vector<float> history = std::vector<float> (4096, 0.0f);
            long written = 0;
        };
        auto state = std::make_shared<State>();
        return measure::Device (
            [state, delayAt] (float* x, int n)
            {
                const long size = (long)state->history.size();
                for (int i = 0; i < n; ++i)
                {
                    const long now = state->written++;
                    state->history[(size_t)(now % size)] = x[i];
                    const double read = (double)now - delayAt (now);
                    const long whole = (long)std::floor (read);
                    const double frac = read - (double)whole;
                    auto at = [&] (long k) { return k < 0 ? 0.0f : state->history[(size_t)(k % size)]; };
                    x[i] = (float)((1.0 - frac) * at (whole) + frac * at (whole + 1));
                }
            });
    };
}

// THD of a sine of amplitude a hard-clipped at ±c, from its Fourier series in closed form: the
// fundamental and (Parseval) the total power of the clipped wave.
inline double clippedSineThd (double a, double c)
{
    if (c >= a)
        return 0.0;
    const double t = std::asin (c / a), pi = std::numbers::pi;
    const double b1 = 4.0 / pi * (a * (t / 2.0 - std::sin (2.0 * t) / 4.0) + c * std::cos (t));
    const double meanSquare = 2.0 / pi * (a * a * (t / 2.0 - std::sin (2.0 * t) / 4.0) + c * c * (pi / 2.0 - t));
    return std::sqrt (meanSquare - b1 * b1 / 2.0) / (b1 / std::sqrt (2.0));
}

} // namespace testsignals

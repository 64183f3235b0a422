#pragma once

#include "Lanes.h"

namespace brindle
{

// A worn tape's loss of treble: a one-pole low-pass whose cutoff falls exponentially from 15 kHz at
// wear 0 to 2.2 kHz at wear 1, scaled by the formulation and kept below 0.45 fs.
inline constexpr float kHfFreshHz = 15000.0f;
inline constexpr float kHfRatio = 2200.0f / 15000.0f;

template <typename T>
struct HfLoss
{
    T lowPass {};

    // The wet sample: the low-pass of the DC-blocked signal with its hiss.
    BRINDLE_STEP T step (T input, T a)
    {
        lowPass = lowPass + a * (input - lowPass);
        return lowPass;
    }
};

// The low-pass coefficient for a wear value (clamped to 0…1 here only) and the formulation's factor.
// `ratioPower` raises kHfRatio to a power: the library's pow for a float, a vectorised one for vectors.
template <typename T, typename RatioPower>
BRINDLE_STEP T hfLossCoefficient (T wear, float hfMul, float fs, RatioPower ratioPower)
{
    const T cutoff = minOf (lane<T> (kHfFreshHz) * ratioPower (clampUnit (wear)) * lane<T> (hfMul), lane<T> (0.45f * fs));
    return onePoleCoefficient (cutoff, fs);
}

} // namespace brindle

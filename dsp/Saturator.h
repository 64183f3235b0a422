#pragma once

#include "Lanes.h"

#include <cmath>

namespace brindle
{

// The tape's saturation, run at four times the rate (OS4.h): u = k·y through tanh (u + t0 + h·m) − t0,
// where t0 biases the curve (even harmonics as the tape wears) and m is the magnetisation, a 1500 Hz
// smoothing of the direction in which u travels (+1 rising, −1 falling): a simple hysteresis. The
// make-up gain after the oversampler undoes the curve's small-signal slope and the drive.
inline constexpr float kHysteresisHz = 1500.0f; // at the oversampled rate

template <typename T>
struct Saturator
{
    T previous {};      // u of the last sub-sample
    T magnetisation {}; // between −1 and +1
};

// The magnetisation's one-pole step s' = s + a·(d − s) is linear, so after the four sub-samples p of
// a base sample it is b^(p+1)·s + c[p], b = 1 − a, where c[p] is what the steps make of a start of
// zero: c[0] = a·d0, c[p] = b·c[p − 1] + a·dp. The c depend only on the directions, so they can be
// worked out for many base samples at once, leaving one multiply and add per base sample serial.
// This rounds differently from stepping (by an ulp or so of the state, far below anything the
// hysteresis depth of at most a few hundredths lets through); the directions themselves, which a
// rounding error could flip, are exact.
struct HysteresisSteps
{
    float a;
    float powers[4]; // b, b², b³, b⁴

    explicit HysteresisSteps (float aHyst) : a (aHyst)
    {
        const float b = 1.0f - aHyst;
        powers[0] = b;
        for (int p = 1; p < 4; ++p)
            powers[p] = powers[p - 1] * b;
    }
};

// a·direction of travel from `before` to u.
template <typename T>
BRINDLE_STEP T hysteresisPull (T u, T before, T a)
{
    return select (greaterOrEqual (u - before, lane<T> (0.0f)), a, lane<T> (0.0f) - a);
}

// c[p] from c[p − 1] (p > 0) and this sub-sample's pull; b is steps.powers[0] in every lane.
template <typename T>
BRINDLE_STEP T hysteresisFromZero (T previous, T pull, T b)
{
    return b * previous + pull;
}

// The magnetisation at sub-sample p from the base sample's start and c[p].
template <typename T>
BRINDLE_STEP T magnetisationAt (int p, T start, T fromZero, const HysteresisSteps& steps)
{
    return lane<T> (steps.powers[p]) * start + fromZero;
}

// The saturated sub-sample: `shifted` is u + t0.
template <typename T>
BRINDLE_STEP T saturated (T shifted, T t0, T h, T magnetisation)
{
    return LaneMath<T>::tanh (shifted + h * magnetisation) - t0;
}

// The values of the curve for one sample's wear and drive. Ferric, Chrome and Metal differ in the
// gain (driveMul) and the hysteresis depth (coercivity).
template <typename T>
struct SaturatorCurve
{
    T g;      // gain factor
    T t0;     // bias
    T slope;  // small-signal slope of the biased curve
    T makeUp; // after the oversampler
    T k;      // input gain
    T h;      // hysteresis depth
};

// The drive gain's exponent of ten: 0 to 12/20 for drive 0 to 1.
BRINDLE_STEP float driveExponent (float drive)
{
    return 12.0f * drive / 20.0f;
}

// 0 to +12 dB for drive 0 to 1, the library's pow bit for bit on every path (DriveGain.h where drive
// glides).
inline float driveGain (float drive)
{
    return std::pow (10.0f, driveExponent (drive));
}

template <typename T>
BRINDLE_STEP SaturatorCurve<T> saturatorCurve (T wear, T dg, float driveMul, float coercivity)
{
    const T g = (lane<T> (1.0f) + lane<T> (2.5f) * wear) * lane<T> (driveMul);
    const T t0 = LaneMath<T>::tanh (lane<T> (0.05f) * wear * g);
    const T slope = g * (lane<T> (1.0f) - t0 * t0);
    const T makeUp = (lane<T> (1.04f) / maxOf (slope, lane<T> (0.25f))) * (lane<T> (1.0f) / dg);
    return { g, t0, slope, makeUp, dg * g, lane<T> (-0.02f * coercivity) * wear };
}

} // namespace brindle

#pragma once

// The drive gain (Saturator.h) for many samples at once, while drive glides. The renders pin the
// gain to the C library's powf bit for bit, and a powf per sample was a large part of a gliding
// block's cost. Here 10^y is worked out to double precision on vector lanes and rounded to float.
// glibc's powf (with or without fused multiply-adds) documents its error before its own rounding to
// float as about 128·ln 2·1.83·2^-33 + 1.69·2^-34 relative, where 128 bounds |y·log2 x|; for
// 10^y, y ≤ 0.6, that is under 2^-31. So both round to the same float unless the exact value lies
// within 2^-29 of a midpoint between two floats; there, a few samples in a hundred, the library is
// asked. (tests/dsp/DriveGainTests.cpp checks every drive float in [0, 1] on request.)

#include "Lanes.h"
#include "Saturator.h"
#include "Target.h"

#include <cstdint>
#include <cstring>

namespace brindle::inline BRINDLE_TARGET
{

// GCC's vector types of `count` lanes, lowered to whatever the instruction set has; every lane rounds
// as plain arithmetic does.
template <int count> struct DriveLaneTypes
{
    typedef float Float __attribute__ ((vector_size (count * sizeof (float))));
    typedef std::int32_t Mask __attribute__ ((vector_size (count * sizeof (std::int32_t))));
    typedef double Double __attribute__ ((vector_size (count * sizeof (double))));
    typedef std::uint64_t Bits __attribute__ ((vector_size (count * sizeof (std::uint64_t))));
};

// The drive gains of `count` samples side by side. `exact` is 10^y, y = driveExponent (drive), to
// about 2^-50 (relative); `gain` the float nearest it, which is what a powf within 2^-31 of the exact
// power before its own rounding returns, unless `doubtful`: the exact gain lies within 2^-29 of a
// midpoint between two floats, or drive lies outside [0, 1] (or is NaN).
template <int count> struct DriveGainLanes
{
    using Float = typename DriveLaneTypes<count>::Float;
    using Mask = typename DriveLaneTypes<count>::Mask;
    using Double = typename DriveLaneTypes<count>::Double;
    using Bits = typename DriveLaneTypes<count>::Bits;

    Double exact;
    Float gain;
    Mask doubtful; // all ones where the library must decide

    BRINDLE_STEP explicit DriveGainLanes (const float* drive)
    {
        constexpr double log2Ten = 0x1.a934f0979a371p+1;
        // Adding 1.5 · 2^52 rounds to an integer and leaves it in the low bits.
        constexpr double shift = 0x1.8p52;
        constexpr double margin = 0x1p-29;

        Float d;
        std::memcpy (&d, drive, sizeof (d));
        const Float y = 12.0f * d / 20.0f; // as driveExponent

        // 10^y = 2^k · 2^r, k a whole number, |r| ≤ 1/2. The product is the only rounding ahead of
        // the polynomial (2^-52 of t ≤ 2, absolute); r = t − k is exact.
        const Double t = __builtin_convertvector(y, Double) * log2Ten;
        const Double shifted = t + shift;
        const Double k = shifted - shift;
        const Double r = t - k;

        // A Chebyshev fit of 2^r on [−1/2, 1/2], off by less than 2^-52.
        const Double p =
            1.0 +
            r * (0x1.62e42fefa3a19p-1 +
                 r * (0x1.ebfbdff82c598p-3 +
                      r * (0x1.c6b08d703ce49p-5 +
                           r * (0x1.3b2ab6fba1ddap-7 +
                                r * (0x1.5d87fe9d7a584p-10 +
                                     r * (0x1.430913096fd9fp-13 +
                                          r * (0x1.ffcb54062e698p-17 +
                                               r * (0x1.62bfd47773353p-20 +
                                                    r * (0x1.b675bca4eeebbp-24 + r * 0x1.e6063f7217bc6p-28)))))))));

        // Times 2^k, by adding k to the exponent bits (the casts keep the bits).
        exact = (Double)((Bits)p + ((Bits)shifted << 52));
        gain = __builtin_convertvector(exact, Float);

        // Rounding is monotonic: where both ends of the band round to one float, so does all between.
        const Float above = __builtin_convertvector(exact * (1.0 + margin), Float);
        const Float below = __builtin_convertvector(exact * (1.0 - margin), Float);
        doubtful = (above != below) | ~((y >= 0.0f) & (y <= 0.6f)); // NaN compares false
    }
};

// driveGain (drive[j]) for j < count, bit for bit.
template <int count> BRINDLE_STEP void driveGains (const float* drive, float* gain)
{
    const DriveGainLanes<count> lanes (drive);
    std::memcpy (gain, &lanes.gain, sizeof (lanes.gain));
    std::int32_t anyDoubtful = 0;
    for (int j = 0; j < count; ++j)
        anyDoubtful |= lanes.doubtful[j];
    if (anyDoubtful != 0)
    {
        for (int j = 0; j < count; ++j)
            if (lanes.doubtful[j] != 0)
                gain[j] = driveGain (drive[j]);
    }
}

} // namespace brindle::inline BRINDLE_TARGET

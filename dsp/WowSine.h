#pragma once

// The wow oscillator's sine for the vector stages. The delay time it sets reaches the output through
// steep signals, where one float ulp of the sine shows, so the stages must get exactly the C
// library's sinf. The sine is worked out to double precision here, in plain arithmetic the compiler
// spreads over vector lanes; the float nearest it is what any sinf accurate to 0.625 ulp returns,
// unless it lies within 1/8 ulp of the midpoint between two floats. There either float may come
// back, and the caller asks the library when the two would make different delay times.

#include "Target.h"

#include <bit>
#include <cstdint>

namespace brindle::inline BRINDLE_TARGET
{

// sin x to about 2^-44, for |x| below 2^20.
inline double preciseSine (float x)
{
    constexpr double oneOverPi = 0x1.45f306dc9c883p-2;
    // π in two parts; the first has 33 significant bits, so its products with k are exact.
    constexpr double pi1 = 0x1.921fb544p+1;
    constexpr double pi2 = 0x1.0b4611a626331p-33;
    // Adding 1.5 · 2^52 rounds to an integer and leaves it in the low bits.
    constexpr double shift = 0x1.8p52;

    // sin x = (−1)^k · sin r, r = x − kπ on [−π/2, π/2].
    const double shifted = (double) x * oneOverPi + shift;
    const double k = shifted - shift;
    const double r = ((double) x - k * pi1) - k * pi2;

    // Taylor series up to r^17; the first term left out stays below 2^-44.
    const double z = r * r;
    const double p
        = -1.0 / 6.0
          + z * (1.0 / 120.0
                 + z * (-1.0 / 5040.0
                        + z * (1.0 / 362880.0
                               + z * (-1.0 / 39916800.0
                                      + z * (1.0 / 6227020800.0
                                             + z * (-1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0)))))));
    const double sine = r + r * (z * p);

    // Odd k flips the sign, by its bits rather than a branch, so that callers' loops vectorise.
    return std::bit_cast<double> (std::bit_cast<std::uint64_t> (sine) ^ (std::bit_cast<std::uint64_t> (shifted) << 63));
}

// The two floats either side of a double (the one towards zero first), and whether the double lies
// within 1/8 ulp of their midpoint. For doubles in the range of normal floats.
struct FloatChoice
{
    float inner;
    float outer;
    bool upper; // the outer float is the nearer
    bool close;

    explicit FloatChoice (double exact)
    {
        // A double's 29 mantissa bits below a float's measure its place between two floats.
        constexpr std::uint64_t below = (std::uint64_t { 1 } << 29) - 1;
        constexpr std::uint64_t half = std::uint64_t { 1 } << 28;
        const std::uint64_t bits = std::bit_cast<std::uint64_t> (exact);
        const std::uint64_t place = bits & below;
        inner = (float) std::bit_cast<double> (bits & ~below); // exact
        // Floats are sign and magnitude: one step up the bits goes away from zero.
        outer = std::bit_cast<float> (std::bit_cast<std::uint32_t> (inner) + 1u);
        upper = place >= half;
        close = place - (half - half / 4) < half / 2; // unsigned: also false below the band
    }
};

} // namespace brindle::inline BRINDLE_TARGET

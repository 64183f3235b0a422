#pragma once

// exp, pow of a fixed base, tanh and sin on four lanes (or on a pack of several four-lane vectors at
// once), each within a couple of ulp of the C library's float functions (the tests measure it), so
// the engine sounds the same whichever it uses. Polynomial coefficients are weighted minimax fits for
// relative error on the reduced ranges named below, computed in long double and rounded to float.

#include "Simd.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace brindle::inline BRINDLE_TARGET::simd
{

namespace detail
{
template <typename V>
inline V constant (float x)
{
    return VectorTraits<V>::constant (x);
}

// c0 + z·(c1 + z·(c2 + …)), Horner's scheme.
template <typename V>
inline V polynomial (const V&, float c0)
{
    return constant<V> (c0);
}

template <typename V, typename... Rest>
inline V polynomial (const V& z, float c0, Rest... rest)
{
    return constant<V> (c0) + z * polynomial (z, rest...);
}

constexpr float kLog2e = 1.442695022f;
// ln 2 in two parts; the first has few enough bits that n · kLn2High is exact for any exponent n.
constexpr float kLn2High = 0.693359375f;
constexpr float kLn2Low = -2.121944417e-4f;

// 2^n for integer lanes n in [-126, 127].
template <typename I>
inline auto powerOfTwo (const I& n)
{
    return fromBits (shiftLeft<23> (n + VectorTraits<decltype (fromBits (n))>::constantInt (127)));
}

// e^(x + tail) = 2^n · e^r, for x whose n lies in [-126, 127]; tail is a small correction to x.
// Returns e^r, and n in its integer lanes.
template <typename V>
inline V expReduced (const V& x, const V& tail, typename VectorTraits<V>::Int& n)
{
    // Adding 1.5 · 2^23 rounds x · log2 e to an integer and leaves that integer in the low bits.
    const V shift = constant<V> (kRoundingShift);
    const V shifted = x * constant<V> (kLog2e) + shift;
    const V nf = shifted - shift;
    const V r = ((x - nf * constant<V> (kLn2High)) - nf * constant<V> (kLn2Low)) + tail;
    n = bitsOf (shifted) - bitsOf (shift);

    // e^r = 1 + r + r²·P(r) on |r| ≤ ln2/2.
    const V p = polynomial (r, 4.999999404e-01f, 1.666652113e-01f, 4.166838899e-02f, 8.368710056e-03f,
                            1.381461276e-03f);
    return constant<V> (1.0f) + (r + (r * r) * p);
}

// Multiplies by 2^n in two steps, so n may run from -252 to 254 without leaving the float range early.
template <typename V, typename I>
inline V scaleByPowerOfTwo (const V& x, const I& n)
{
    const I half = shiftRightArithmetic<1> (n);
    return (x * powerOfTwo (half)) * powerOfTwo (n - half);
}

template <typename V>
inline V expWithTail (V x, const V& tail)
{
    // Beyond these every float result has over- or underflowed anyway; NaN passes through.
    x = minOf (maxOf (x, constant<V> (-104.0f)), constant<V> (89.0f));
    typename VectorTraits<V>::Int n;
    const V p = expReduced (x, tail, n);
    return scaleByPowerOfTwo (p, n);
}
} // namespace detail

template <typename V>
inline V exp (const V& x)
{
    return detail::expWithTail (x, detail::constant<V> (0.0f));
}

// A positive constant base for pow, its natural logarithm split in two floats; the first has 12
// significant bits so that its products with the halves of an exponent are exact.
struct PowBase
{
    float lnHigh;
    float lnLow;

    explicit PowBase (float base)
    {
        const double ln = std::log ((double) base);
        float high = (float) ln;
        std::uint32_t bits;
        std::memcpy (&bits, &high, sizeof (bits));
        bits &= 0xfffff000u;
        std::memcpy (&high, &bits, sizeof (bits));
        lnHigh = high;
        lnLow = (float) (ln - (double) high);
    }
};

// base^w = e^(w · ln base), with w · ln base formed to about twice float precision so that a large
// exponent does not lose accuracy before the exponential. Meant for moderate |w| (below 2^100).
template <typename V>
inline V pow (const PowBase& base, const V& w)
{
    using detail::constant;
    // Veltkamp's split of w into two 12-bit halves.
    const V c = w * constant<V> (4097.0f);
    const V wHigh = c - (c - w);
    const V wLow = w - wHigh;
    const V lnHigh = constant<V> (base.lnHigh);
    const V product = wHigh * lnHigh;
    const V tail = wLow * lnHigh + w * constant<V> (base.lnLow);
    return detail::expWithTail (product, tail);
}

template <typename V>
inline V tanh (const V& x)
{
    using detail::constant;
    const V sign = bitAnd (x, constant<V> (-0.0f));
    // tanh rounds to 1 from |x| ≈ 9.01 on; the clamp keeps e^2a finite and lets NaN through.
    const V a = minOf (abs (x), constant<V> (9.5f));

    // Below 1: tanh a = a + a·z·P(z), z = a², a minimax fit on [0, 1].
    const V z = a * a;
    const V p = detail::polynomial (z, -3.333329558e-01f, 1.333234459e-01f, -5.387980118e-02f, 2.148665674e-02f,
                                    -7.946106605e-03f, 2.301364439e-03f, -3.584519727e-04f);
    const V small = a + a * (z * p);

    // From 1 up: 1 − 2/(e^2a + 1), where the subtracted part is small enough not to cancel, and
    // small enough (at most 0.24) to shrink errors in e^2a; so e^2a = 2^t, t = 2a·log2 e, is reduced
    // without the two-part ln 2, and 2^r = 1 + r·Q(r) is a minimax fit on |r| ≤ 1/2.
    const V shift = constant<V> (kRoundingShift);
    const V t = a * constant<V> (2.885390043f);
    const V shifted = t + shift;
    const V r = t - (shifted - shift);
    const V q = detail::polynomial (r, 6.931470037e-01f, 2.402224243e-01f, 5.550733581e-02f, 9.671512991e-03f,
                                    1.326472731e-03f);
    const V e = (constant<V> (1.0f) + r * q) * detail::powerOfTwo (bitsOf (shifted) - bitsOf (shift));
    const V large = constant<V> (1.0f) - constant<V> (2.0f) / (e + constant<V> (1.0f));

    return bitOr (select (lessThan (a, constant<V> (1.0f)), small, large), sign);
}

// For |x| below about 6000, which covers every phase the engine keeps (wrapped to a few radians).
template <typename V>
inline V sin (const V& x)
{
    using detail::constant;
    constexpr float kTwoOverPi = 6.366197467e-01f;
    // π/2 in three parts; the first two have 12 significant bits, exact when multiplied by k < 2^12.
    constexpr float kHalfPi1 = 0x1.922p+0f;
    constexpr float kHalfPi2 = -0x1.2aep-18f;
    constexpr float kHalfPi3 = -0x1.de973ep-31f;

    const V shift = constant<V> (kRoundingShift);
    const V shifted = x * constant<V> (kTwoOverPi) + shift;
    const V k = shifted - shift;
    const V r = ((x - k * constant<V> (kHalfPi1)) - k * constant<V> (kHalfPi2)) - k * constant<V> (kHalfPi3);
    const auto quadrant = bitsOf (shifted);

    // On |r| ≤ π/4: sin r = r + r·z·S(z) and cos r = 1 − (z/2 − z²·C(z)), z = r².
    const V z = r * r;
    const V s = detail::polynomial (z, -1.666665524e-01f, 8.332160302e-03f, -1.951528247e-04f);
    const V c = detail::polynomial (z, 4.166664556e-02f, -1.388731645e-03f, 2.443315680e-05f);
    const V sinR = r + r * (z * s);
    const V cosR = constant<V> (1.0f) - (constant<V> (0.5f) * z - (z * z) * c);

    // Odd quadrants take the cosine; quadrants 2 and 3 flip the sign.
    const V odd = fromBits (shiftRightArithmetic<31> (shiftLeft<31> (quadrant)));
    const V flip = fromBits (shiftLeft<30> (quadrant & VectorTraits<V>::constantInt (2)));
    return bitXor (select (odd, cosR, sinR), flip);
}

} // namespace brindle::inline BRINDLE_TARGET::simd

namespace brindle
{

// The engine's steps (Lanes.h) on this instruction set's vectors use these.
template <typename V>
    requires (LaneTraits<V>::lanes >= 4)
struct LaneMath<V>
{
    static V exp (V x) { return BRINDLE_TARGET::simd::exp (x); }
    static V tanh (V x) { return BRINDLE_TARGET::simd::tanh (x); }
};

} // namespace brindle

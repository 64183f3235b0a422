#pragma once

// The vocabulary of the engine's per-effect steps (HeadBump.h, Hiss.h, …): each step is written once,
// as a template on its lane type, and runs on a float or on a vector of floats (Simd.h), lane for lane
// with the same rounding. The scalar counterparts of the vector operations are here.

#include <algorithm>
#include <cmath>
#include <numbers>

// Steps are inlined into every compiled copy of the stages (Target.h), so that each copy runs them in
// its own instruction set and no shared out-of-line copy exists whose encoding one copy would impose
// on the others.
#define BRINDLE_STEP [[gnu::always_inline]] inline

namespace brindle
{

inline constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Vector passes work in groups of four samples: n rounded up to whole groups.
constexpr int roundUpToFour (int n)
{
    return (n + 3) & ~3;
}

// A constant in every lane of T. Simd.h adds the vector types.
template <typename T>
struct LaneTraits;

template <>
struct LaneTraits<float>
{
    static float constant (float x) { return x; }
};

template <typename T>
BRINDLE_STEP T lane (float x)
{
    return LaneTraits<T>::constant (x);
}

// The library's functions for a float; VectorMath.h adds the vectorised ones, each within a couple
// of ulp of these.
template <typename T>
struct LaneMath;

template <>
struct LaneMath<float>
{
    static float exp (float x) { return std::exp (x); }
    static float tanh (float x) { return std::tanh (x); }
};

// Comparisons as masks, and what uses them: for a float a mask is a bool.
inline bool lessThan (float a, float b)
{
    return a < b;
}

inline bool greaterOrEqual (float a, float b)
{
    return a >= b;
}

inline float select (bool mask, float ifTrue, float ifFalse)
{
    return mask ? ifTrue : ifFalse;
}

// As std::min and std::max, NaN included (the vector forms match them).
inline float minOf (float a, float b)
{
    return std::min (a, b);
}

inline float maxOf (float a, float b)
{
    return std::max (a, b);
}

inline float abs (float x)
{
    return std::abs (x);
}

// x pinned to 0…1, NaN passed through, as std::clamp does.
template <typename T>
BRINDLE_STEP T clampUnit (T x)
{
    return select (lessThan (x, lane<T> (0.0f)), lane<T> (0.0f), select (lessThan (lane<T> (1.0f), x), lane<T> (1.0f), x));
}

// The coefficient a of a one-pole step s = s + a·(x − s) with its corner at hz.
template <typename T>
BRINDLE_STEP T onePoleCoefficient (T hz, float fs)
{
    return lane<T> (1.0f) - LaneMath<T>::exp (lane<T> (-kTwoPi) * hz / lane<T> (fs));
}

inline float onePoleCoefficient (float hz, float fs)
{
    return onePoleCoefficient<float> (hz, fs);
}

} // namespace brindle

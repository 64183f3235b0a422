#include "VectorMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>

namespace
{

using brindle::simd::Float4;

// Floats in the order of their values, as integers: neighbours differ by one.
std::int64_t ordered (float x)
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits < 0 ? (std::int64_t) std::numeric_limits<std::int32_t>::min() - bits : (std::int64_t) bits;
}

float fromOrdered (std::int64_t k)
{
    const std::int32_t bits = k < 0 ? (std::int32_t) ((std::int64_t) std::numeric_limits<std::int32_t>::min() - k)
                                    : (std::int32_t) k;
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

// Read from the bits: with denormals flushed, floating-point classification sees them as zeros.
bool isSubnormal (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return (bits & 0x7f800000u) == 0 && (bits & 0x007fffffu) != 0;
}

// Distance in representable floats; both NaN counts as equal.
std::int64_t ulpDistance (float a, float b)
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b) ? 0 : std::numeric_limits<std::int64_t>::max();
    return std::abs (ordered (a) - ordered (b));
}

Float4 four (float x)
{
    return brindle::simd::broadcast (x);
}

float first (Float4 v)
{
    float lanes[4];
    brindle::simd::store (lanes, v);
    return lanes[0];
}

struct FunctionCase
{
    const char* name;
    std::function<Float4 (Float4)> vectorised;
    std::function<float (float)> library;
    float from, to;
    std::int64_t maxUlps;
};

void PrintTo (const FunctionCase& c, std::ostream* os)
{
    *os << c.name;
}

class VectorFunction : public ::testing::TestWithParam<FunctionCase>
{
};

// About 400 000 floats spread evenly (by representation) over the range, four to a vector; denormal
// inputs are skipped, the tests run with them flushed.
TEST_P (VectorFunction, StaysWithinAFewUlpOfTheLibrary)
{
    const auto& c = GetParam();
    const std::int64_t from = ordered (c.from), to = ordered (c.to);
    const std::int64_t stride = std::max<std::int64_t> (1, (to - from) / 400000);

    std::int64_t worst = 0;
    float worstAt = 0.0f;
    for (std::int64_t k = from; k + 3 * stride <= to; k += 4 * stride)
    {
        float lanes[4], out[4];
        for (int i = 0; i < 4; ++i)
            lanes[i] = fromOrdered (k + i * stride);
        brindle::simd::store (out, c.vectorised (brindle::simd::load (lanes)));
        for (int i = 0; i < 4; ++i)
        {
            if (isSubnormal (lanes[i]))
                continue;
            const std::int64_t d = ulpDistance (out[i], c.library (lanes[i]));
            if (d > worst)
            {
                worst = d;
                worstAt = lanes[i];
            }
        }
    }
    EXPECT_LE (worst, c.maxUlps) << "worst at " << worstAt;
}

const brindle::simd::PowBase kHfRatio (2200.0f / 15000.0f);
const brindle::simd::PowBase kTen (10.0f);

INSTANTIATE_TEST_SUITE_P (
    Functions, VectorFunction,
    ::testing::Values (
        FunctionCase { "tanh", [] (Float4 x) { return brindle::simd::tanh (x); }, [] (float x) { return std::tanh (x); },
                       -30.0f, 30.0f, 2 },
        FunctionCase { "tanhNearZero", [] (Float4 x) { return brindle::simd::tanh (x); },
                       [] (float x) { return std::tanh (x); }, -1.0e-3f, 1.0e-3f, 2 },
        FunctionCase { "exp", [] (Float4 x) { return brindle::simd::exp (x); }, [] (float x) { return std::exp (x); },
                       -87.0f, 88.7f, 2 },
        FunctionCase { "sin", [] (Float4 x) { return brindle::simd::sin (x); }, [] (float x) { return std::sin (x); },
                       -100.0f, 100.0f, 3 },
        FunctionCase { "sinOfPhases", [] (Float4 x) { return brindle::simd::sin (x); },
                       [] (float x) { return std::sin (x); }, 0.0f, 9.0f, 3 },
        FunctionCase { "powOfHfRatio", [] (Float4 x) { return brindle::simd::pow (kHfRatio, x); },
                       [] (float x) { return std::pow (2200.0f / 15000.0f, x); }, -40.0f, 40.0f, 2 },
        FunctionCase { "powOfTen", [] (Float4 x) { return brindle::simd::pow (kTen, x); },
                       [] (float x) { return std::pow (10.0f, x); }, -30.0f, 30.0f, 2 }),
    [] (const auto& test) { return std::string (test.param.name); });

TEST (VectorFunction, SpecialValuesBehaveAsTheLibrarys)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    EXPECT_EQ (first (brindle::simd::tanh (four (100.0f))), 1.0f);
    EXPECT_EQ (first (brindle::simd::tanh (four (-inf))), -1.0f);
    EXPECT_TRUE (std::signbit (first (brindle::simd::tanh (four (-0.0f)))));
    EXPECT_TRUE (std::isnan (first (brindle::simd::tanh (four (nan)))));

    EXPECT_EQ (first (brindle::simd::exp (four (0.0f))), 1.0f);
    EXPECT_EQ (first (brindle::simd::exp (four (100.0f))), inf);
    EXPECT_EQ (first (brindle::simd::exp (four (-200.0f))), 0.0f);
    EXPECT_TRUE (std::isnan (first (brindle::simd::exp (four (nan)))));

    EXPECT_EQ (first (brindle::simd::sin (four (0.0f))), 0.0f);
    EXPECT_EQ (first (brindle::simd::pow (kTen, four (0.0f))), 1.0f);
}

} // namespace

#include "WowSine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

namespace
{

struct SineRange
{
    const char* name;
    float from, to;
};

void PrintTo (const SineRange& r, std::ostream* os)
{
    *os << r.name;
}

// About 400 000 floats of the range, evenly spaced by representation; denormals skipped.
template <typename Check>
void forFloatsIn (const SineRange& r, Check check)
{
    const auto ordered = [] (float x)
    {
        std::int32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits < 0 ? (std::int64_t) INT32_MIN - bits : (std::int64_t) bits;
    };
    const std::int64_t from = ordered (r.from), to = ordered (r.to);
    const std::int64_t stride = std::max<std::int64_t> (1, (to - from) / 400000);
    for (std::int64_t k = from; k <= to; k += stride)
    {
        const std::int32_t bits = k < 0 ? (std::int32_t) ((std::int64_t) INT32_MIN - k) : (std::int32_t) k;
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        if (std::fpclassify (x) != FP_SUBNORMAL)
            check (x);
    }
}

// The gap between the floats around a double in the range of normal floats.
double floatGap (double v)
{
    return std::ldexp (1.0, std::ilogb (v) - 23);
}

class WowSine : public ::testing::TestWithParam<SineRange>
{
};

// Within a thousandth of a float ulp of the double library's sine, which is what makes the float
// choice below trustworthy.
TEST_P (WowSine, IsWithinAThousandthOfAFloatUlp)
{
    double worst = 0.0;
    float worstAt = 0.0f;
    forFloatsIn (GetParam(), [&] (float x)
    {
        const double reference = std::sin ((double) x);
        if (reference == 0.0)
            return;
        const double error = std::abs (brindle::preciseSine (x) - reference) / floatGap (reference);
        if (error > worst)
        {
            worst = error;
            worstAt = x;
        }
    });
    EXPECT_LE (worst, 1.0e-3) << "worst at " << worstAt;
}

// The floats either side, which is nearer, and the band of 1/8 ulp around their midpoint, worked out
// here from the values instead of the bits.
TEST_P (WowSine, ChoosesBetweenTheFloatsAroundIt)
{
    int wrong = 0;
    float firstWrong = 0.0f;
    forFloatsIn (GetParam(), [&] (float x)
    {
        const double exact = brindle::preciseSine (x);
        if (std::abs (exact) < FLT_MIN) // sin 0, outside the normal range FloatChoice is made for
            return;
        const brindle::FloatChoice choice (exact);
        const double inner = choice.inner, outer = choice.outer;
        const double toMidpoint = std::abs (exact - (inner + outer) / 2.0) / std::abs (outer - inner);
        const bool bracketed = std::abs (inner) <= std::abs (exact) && std::abs (exact) < std::abs (outer)
                               && std::nextafter (choice.inner, 2.0f * choice.outer) == choice.outer;
        const bool nearer = std::abs (exact - outer) < std::abs (exact - inner);
        const bool tie = std::abs (exact - outer) == std::abs (exact - inner);
        const bool banded = toMidpoint < 0.124 ? choice.close : (toMidpoint > 0.126 ? ! choice.close : true);
        if (! bracketed || (! tie && choice.upper != nearer) || ! banded)
        {
            if (wrong++ == 0)
                firstWrong = x;
        }
    });
    EXPECT_EQ (wrong, 0) << "first at " << firstWrong;
}

// Outside the band the nearer float is the C library's sinf, as the engine relies on.
TEST_P (WowSine, AgreesWithTheLibraryOutsideTheBand)
{
    int differing = 0;
    float firstDiffering = 0.0f;
    forFloatsIn (GetParam(), [&] (float x)
    {
        const brindle::FloatChoice choice (brindle::preciseSine (x));
        if (! choice.close && (choice.upper ? choice.outer : choice.inner) != std::sin (x))
        {
            if (differing++ == 0)
                firstDiffering = x;
        }
    });
    EXPECT_EQ (differing, 0) << "first at " << firstDiffering;
}

INSTANTIATE_TEST_SUITE_P (Ranges, WowSine,
                          ::testing::Values (SineRange { "phases", 0.0f, 7.3f }, SineRange { "negative", -7.3f, 0.0f },
                                             SineRange { "nearZero", 1.0e-6f, 1.0e-2f },
                                             SineRange { "wide", -3000.0f, 3000.0f }),
                          [] (const auto& test) { return std::string (test.param.name); });

} // namespace

#include "OS4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace
{

brindle::OS4 designedFor (double baseRate)
{
    brindle::OS4 os;
    os.design (4.0 * baseRate, std::min (0.45 * baseRate, 20000.0));
    return os;
}

// Upsample then downsample straight back, nothing in between.
std::vector<float> roundTrip (brindle::OS4& os, const std::vector<float>& input)
{
    std::vector<float> out;
    for (float x : input)
        out.push_back (os.downsample (os.upsample (x)));
    return out;
}

struct DesignCase
{
    double baseRate;
    float centreTap;
};

void PrintTo (const DesignCase& c, std::ostream* os)
{
    *os << c.baseRate << " Hz";
}

class OS4Design : public ::testing::TestWithParam<DesignCase>
{
};

TEST_P (OS4Design, PrototypeIsSymmetricNormalisedAndHasTheExpectedCentre)
{
    const auto os = designedFor (GetParam().baseRate);

    EXPECT_NEAR (os.h[31], GetParam().centreTap, 0.00005f);
    EXPECT_EQ (os.h[31], os.h[32]);
    EXPECT_NEAR (os.h[0], 0.0f, 1e-7f);
    EXPECT_NEAR (os.h[63], 0.0f, 1e-7f);

    double sum = 0.0;
    for (int n = 0; n < 64; ++n)
    {
        EXPECT_NEAR (os.h[n], os.h[63 - n], 1e-7f) << "tap " << n;
        sum += os.h[n];
    }
    EXPECT_NEAR (sum, 1.0, 1e-6);

    for (int p = 0; p < 4; ++p)
        for (int m = 0; m < 16; ++m)
            EXPECT_EQ (os.poly[p][m], 4.0f * os.h[4 * m + p]);
}

INSTANTIATE_TEST_SUITE_P (BaseRates, OS4Design,
                          ::testing::Values (DesignCase { 44100.0, 0.2201f }, DesignCase { 48000.0, 0.2044f },
                                             DesignCase { 96000.0, 0.1036f }),
                          [] (const auto& test) { return "base" + std::to_string ((int) test.param.baseRate); });

TEST (OS4, PhaseSumsAt48kAreCloseToOne)
{
    const auto os = designedFor (48000.0);
    for (int p = 0; p < 4; ++p)
    {
        float sum = 0.0f;
        for (int m = 0; m < 16; ++m)
            sum += os.poly[p][m];
        EXPECT_NEAR (sum, 1.0f, 0.00003f) << "phase " << p;
    }
}

TEST (OS4, ImpulseRoundTripPeaksFifteenSamplesLater)
{
    auto os = designedFor (48000.0);
    std::vector<float> impulse (40, 0.0f);
    impulse[0] = 1.0f;

    const auto out = roundTrip (os, impulse);
    const auto peak = std::max_element (out.begin(), out.end()) - out.begin();

    EXPECT_EQ (peak, 15);
    EXPECT_NEAR (out[15], 0.768f, 0.0005f);
    EXPECT_NEAR (out[14], 0.203f, 0.0005f);
    EXPECT_NEAR (out[16], 0.203f, 0.0005f);
    EXPECT_NEAR (out[14], out[16], 1e-6f);
}

TEST (OS4, StepRoundTripCrossesHalfAtFifteenOvershootsAndSettles)
{
    auto os = designedFor (48000.0);
    const auto out = roundTrip (os, std::vector<float> (200, 1.0f));

    // The 15th and 16th outputs are indices 14 and 15.
    EXPECT_LT (out[14], 0.5f);
    EXPECT_GT (out[15], 0.5f);
    EXPECT_NEAR (*std::max_element (out.begin(), out.end()), 1.087f, 0.0005f);
    for (size_t i = 29; i < out.size(); ++i)
        EXPECT_NEAR (out[i], 1.0f, 0.0001f) << "output " << i;
}

TEST (OS4, RedesignGivesIdenticalCoefficientsAndClearedHistories)
{
    const auto fresh = designedFor (44100.0);
    auto os = designedFor (44100.0);
    roundTrip (os, std::vector<float> (37, 0.3f));

    os.design (4.0 * 44100.0, 19845.0);

    EXPECT_TRUE (std::equal (std::begin (fresh.h), std::end (fresh.h), std::begin (os.h)));
    EXPECT_TRUE (std::equal (&fresh.poly[0][0], &fresh.poly[0][0] + 64, &os.poly[0][0]));
    EXPECT_TRUE (std::all_of (std::begin (os.upHistory), std::end (os.upHistory), [] (float v) { return v == 0.0f; }));
    EXPECT_TRUE (std::all_of (std::begin (os.downHistory), std::end (os.downHistory), [] (float v) { return v == 0.0f; }));
    EXPECT_EQ (os.upPos, 0);
    EXPECT_EQ (os.downPos, 0);
}

TEST (OS4, UndesignedInstancePassesOnlyZeros)
{
    brindle::OS4 os;
    for (float x : { 1.0f, -0.5f, 0.25f })
    {
        const auto y = os.upsample (x);
        EXPECT_EQ (os.downsample (y), 0.0f);
    }
}

} // namespace

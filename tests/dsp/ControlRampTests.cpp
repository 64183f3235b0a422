#include "ControlRamp.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{

using namespace enginetest;

struct LongGlide
{
    const char* name;
    brindle::Controls from;
    brindle::Controls to;
    int samples;
};

void PrintTo (const LongGlide& g, std::ostream* os)
{
    *os << g.name;
}

class ControlRampRange : public ::testing::TestWithParam<LongGlide>
{
};

// Gliding by repeated addition drifts: wear 0 → 1 over a second at 48 kHz would end at 1.000645, and
// mix 1 → 0 over ten million samples at −0.055. What the glide gives stays within 0…1.
TEST_P (ControlRampRange, EveryGlidedValueStaysInsideTheRange)
{
    const auto& g = GetParam();
    brindle::ControlRamp ramp;
    ramp.begin (g.from, 1);
    ramp.begin (g.to, g.samples);

    for (int i = 0; i < g.samples; ++i)
    {
        const brindle::GlidedControls v = ramp.advance();
        for (float x : { v.wobble, v.wear, v.mix, v.drive })
            ASSERT_TRUE (x >= 0.0f && x <= 1.0f) << "sample " << i << ": " << x;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Glides, ControlRampRange,
    ::testing::Values (LongGlide { "wearUpOverASecond", { 0.0f, 0.0f, 1.0f, 0.0f, 0 }, { 0.0f, 1.0f, 1.0f, 0.0f, 0 }, 48000 },
                       LongGlide { "mixDownOverTenMillion", { 0.0f, 0.0f, 1.0f, 0.0f, 0 }, { 0.0f, 0.0f, 0.0f, 0.0f, 0 }, 10000000 },
                       LongGlide { "allUpOverAMillion", { 0.0f, 0.0f, 0.0f, 0.0f, 0 }, { 1.0f, 1.0f, 1.0f, 1.0f, 0 }, 1000000 },
                       LongGlide { "allDownOverAMillion", { 1.0f, 1.0f, 1.0f, 1.0f, 0 }, { 0.0f, 0.0f, 0.0f, 0.0f, 0 }, 1000000 }),
    [] (const auto& test) { return std::string (test.param.name); });

// At the end of a long glide to mix 0 the output is the input itself, as the mix promises.
TEST (ControlRampRange, AGlideToDryEndsOnTheDryInput)
{
    auto engine = preparedEngine (48000.0, { 0.25f, 0.3f, 1.0f, 0.0f, 0 });
    auto first = noise (256, 0.5f, 71);
    engine.process (first.data(), nullptr, 256);

    engine.controls.mix = 0.0f;
    const auto input = noise (48000, 0.5f, 72);
    auto output = input;
    engine.process (output.data(), nullptr, 48000);

    EXPECT_EQ (output.back(), input.back());
}

} // namespace

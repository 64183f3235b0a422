#include "EditorTestSupport.h"

#include "editor/VeltoVu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const juce::Colour kMeterFace{0xfff2f0e3};

float levelAfterTicks (VeltoVu& meter, int ticks)
{
    for (int i = 0; i < ticks; ++i)
        meter.timerCallback();
    return meter.getLevel();
}

struct SteadyCase
{
    const char* name;
    std::function<float()> source;
    float settledLevel;
};

class VuSteadyLevel : public ::testing::TestWithParam<SteadyCase>
{
};

// -28 dBFS sits at the left stop, the "0" mark at -4.6 dBFS, +2 dBFS at the right stop.
INSTANTIATE_TEST_SUITE_P (
    Sources, VuSteadyLevel,
    ::testing::Values (SteadyCase{"fullScale", [] { return 1.0f; }, 28.0f / 30.0f},
                       SteadyCase{"zeroMark", [] { return std::pow (10.0f, -4.6f / 20.0f); }, 0.78f},
                       SteadyCase{"sixDbOver", [] { return 2.0f; }, 1.0f},
                       SteadyCase{"huge", [] { return 1.0e30f; }, 1.0f},
                       SteadyCase{"belowScale", [] { return 0.001f; }, 0.0f},
                       SteadyCase{"silence", [] { return 0.0f; }, 0.0f},
                       SteadyCase{"negative", [] { return -0.5f; }, 0.0f},
                       SteadyCase{"notANumber", [] { return std::numeric_limits<float>::quiet_NaN(); }, 0.0f},
                       SteadyCase{"noSource", nullptr, 0.0f}),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST_P (VuSteadyLevel, SettlesOnTheScalePositionOfItsSource)
{
    VeltoVu meter (GetParam().source);
    EXPECT_NEAR (levelAfterTicks (meter, 80), GetParam().settledLevel, 1.0e-4f);
    EXPECT_LE (meter.getLevel(), 1.0f);
    EXPECT_GE (meter.getLevel(), 0.0f);
}

TEST (VuBallistics, RisesTowardsFullScaleFromBelowWithoutOvershoot)
{
    VeltoVu meter ([] { return 1.0f; });
    const auto target = 28.0f / 30.0f;
    auto previous = meter.getLevel();

    for (int tick = 0; tick < 60; ++tick)
    {
        const auto level = levelAfterTicks (meter, 1);
        EXPECT_GE (level, previous);
        EXPECT_LE (level, target);
        if (tick < 12)
        {
            EXPECT_LT (level, target);
        }
        previous = level;
    }

    // 99 % of the step within eight ticks.
    VeltoVu fresh ([] { return 1.0f; });
    EXPECT_GT (levelAfterTicks (fresh, 8), 0.99f * target);
}

TEST (VuBallistics, FallsBackByAFactorOfPointEightTwoPerTick)
{
    auto reading = 1.0f;
    VeltoVu meter ([&reading] { return reading; });
    levelAfterTicks (meter, 40);

    reading = 0.0f;
    for (int tick = 0; tick < 20; ++tick)
    {
        const auto before = meter.getLevel();
        EXPECT_NEAR (levelAfterTicks (meter, 1), 0.82f * before, 1.0e-6f);
    }
}

TEST (VuBallistics, OverloadPinsTheNeedleAtTheRightStop)
{
    VeltoVu meter ([] { return 2.0f; });
    for (int tick = 0; tick < 60; ++tick)
        EXPECT_LE (levelAfterTicks (meter, 1), 1.0f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 1.0f);
}

// Pixels in the area that differ clearly from the meter face.
int markedPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (std::abs (pixel.getBrightness() - kMeterFace.getBrightness()) > 0.1f)
                ++count;
        }
    return count;
}

juce::Image renderMeter (const juce::String& label)
{
    VeltoVu meter ({});
    meter.setSize (115, 86);
    meter.setLabel (label);
    juce::Image image (juce::Image::ARGB, 115, 86, true);
    juce::Graphics g (image);
    meter.paintEntireComponent (g, false);
    return image;
}

TEST (VuPainting, AnEmptyLabelDrawsNeitherLabelNorDividerButKeepsTheCaption)
{
    // At 115 × 86: caption box x 16…55, label box x 62…101, divider at x 57.5, all from y 57 to 74.
    const juce::Rectangle<int> caption{17, 58, 38, 15};
    const juce::Rectangle<int> labelBox{63, 58, 38, 15};
    const juce::Rectangle<int> divider{57, 60, 1, 10};

    const auto labelled = renderMeter ("IN");
    const auto unlabelled = renderMeter ({});

    EXPECT_GT (markedPixels (labelled, caption), 10);
    EXPECT_GT (markedPixels (labelled, labelBox), 10);
    EXPECT_EQ (markedPixels (labelled, divider), divider.getHeight());

    EXPECT_GT (markedPixels (unlabelled, caption), 10);
    EXPECT_EQ (markedPixels (unlabelled, labelBox), 0);
    EXPECT_EQ (markedPixels (unlabelled, divider), 0);
}

TEST (VuPainting, TheNeedleSwingsFromTheLeftStopToTheRightStop)
{
    auto reading = 0.0f;
    VeltoVu meter ([&reading] { return reading; });
    meter.setSize (115, 86);

    // A point on the needle 80 px from the pivot (57.5, 133.3), 38 degrees either side of up.
    const auto onNeedle = [] (float degrees)
    {
        const auto phi = juce::degreesToRadians (degrees);
        return juce::Point<float> (57.5f + 80.0f * std::sin (phi), 133.3f - 80.0f * std::cos (phi)).toInt();
    };
    const auto left = onNeedle (-38.0f);
    const auto right = onNeedle (38.0f);

    const auto render = [&meter]
    {
        juce::Image image (juce::Image::ARGB, 115, 86, true);
        juce::Graphics g (image);
        meter.paintEntireComponent (g, false);
        return image;
    };

    const auto atRest = render();
    EXPECT_LT (atRest.getPixelAt (left.x, left.y).getBrightness(), 0.3f);
    EXPECT_GT (atRest.getPixelAt (right.x, right.y).getBrightness(), 0.8f);

    reading = 2.0f;
    levelAfterTicks (meter, 60);
    const auto pinned = render();
    EXPECT_GT (pinned.getPixelAt (left.x, left.y).getBrightness(), 0.8f);
    EXPECT_LT (pinned.getPixelAt (right.x, right.y).getBrightness(), 0.3f);
}
} // namespace

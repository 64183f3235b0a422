#include "editor/VeltoLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct PointerCase
{
    float sliderPos;
    float degreesFromUp;
};

class KnobPointer : public ::testing::TestWithParam<PointerCase>
{
};

// The editor's knobs sweep 270 degrees clockwise: half past seven, twelve o'clock, half past four.
INSTANTIATE_TEST_SUITE_P (EditorRotaryRange, KnobPointer,
                          ::testing::Values (PointerCase{0.0f, -135.0f}, PointerCase{0.5f, 0.0f},
                                             PointerCase{1.0f, 135.0f}, PointerCase{0.25f, -67.5f}));

TEST_P (KnobPointer, PointsWhereTheValueSays)
{
    VeltoLookAndFeel look;
    juce::Slider slider;
    juce::Image image (juce::Image::ARGB, 96, 96, true);
    {
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 96, 96, GetParam().sliderPos, juce::MathConstants<float>::pi * 1.25f,
                               juce::MathConstants<float>::pi * 2.75f, slider);
    }

    // Cap radius 46 around (48, 48); the pointer runs from 0.3 to 0.86 of it.
    const auto pixelAt = [&image] (float degrees, float radius)
    {
        const auto a = juce::degreesToRadians (degrees);
        return image.getPixelAt (juce::roundToInt (48.0f + radius * std::sin (a)),
                                 juce::roundToInt (48.0f - radius * std::cos (a)));
    };

    const auto expected = GetParam().degreesFromUp;
    EXPECT_GT (pixelAt (expected, 28.0f).getBrightness(), 0.8f);
    EXPECT_LT (pixelAt (expected + 30.0f, 28.0f).getBrightness(), 0.3f);
    EXPECT_LT (pixelAt (expected - 30.0f, 28.0f).getBrightness(), 0.3f);
    EXPECT_LT (pixelAt (expected + 180.0f, 28.0f).getBrightness(), 0.3f);
}
} // namespace

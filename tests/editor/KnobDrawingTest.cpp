#include "EditorTestSupport.h"
#include "editor/VeltoLookAndFeel.h"

#include <gtest/gtest.h>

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

    expectKnobPointerAt (image, GetParam().degreesFromUp);
}
} // namespace

#include "kit/BxColours.h"

#include <gtest/gtest.h>

TEST (PerceivedBrightness, Examples)
{
    const struct
    {
        juce::uint32 argb;
        float expected;
    } cases[] = {
        {0xFF1D1614, 0.093f},                                            // Velto's dark plate
        {0xFFE3E0D6, 0.879f},                                            // a cream plate
        {0xFF000000, 0.0f},    {0xFFFFFFFF, 1.0f}, {0x001D1614, 0.093f}, // alpha plays no part
        {0xFF00FF00, 0.8313f},                                           // green weighs most: sqrt (0.691)
        {0xFF0000FF, 0.2608f},                                           // blue least: sqrt (0.068)
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Bx::perceivedBrightness (juce::Colour (c.argb)), c.expected, 0.001f)
            << juce::String::toHexString ((int)c.argb);
}

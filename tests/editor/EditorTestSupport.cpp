#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers,
                               int numberOfClicks)
{
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            modifiers,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            now,
            position,
            now,
            numberOfClicks,
            false};
}

juce::File testOutputFile (const juce::String& name)
{
    const auto root = juce::SystemStats::getEnvironmentVariable ("VELTO_TEST_OUTPUT", {});
    const auto folder =
        root.isNotEmpty() ? juce::File (root) : juce::File::getSpecialLocation (juce::File::tempDirectory);
    folder.getChildFile ("editor").createDirectory();
    return folder.getChildFile ("editor").getChildFile (name);
}

void expectKnobPointerAt (const juce::Image& image, float degreesFromUp)
{
    const auto pixelAt = [&image] (float degrees, float radius)
    {
        const auto a = juce::degreesToRadians (degrees);
        return image.getPixelAt (juce::roundToInt (48.0f + radius * std::sin (a)),
                                 juce::roundToInt (48.0f - radius * std::cos (a)));
    };

    EXPECT_GT (pixelAt (degreesFromUp, 28.0f).getBrightness(), 0.8f);
    EXPECT_LT (pixelAt (degreesFromUp + 30.0f, 28.0f).getBrightness(), 0.3f);
    EXPECT_LT (pixelAt (degreesFromUp - 30.0f, 28.0f).getBrightness(), 0.3f);
    EXPECT_LT (pixelAt (degreesFromUp + 180.0f, 28.0f).getBrightness(), 0.3f);
}


#include "EditorTestSupport.h"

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

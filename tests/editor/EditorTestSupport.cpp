#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace juce::detail
{
// JUCE's own entry into the Linux message queue; the plug-in wrapper drives the loop the same way.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
// Every editor joins the update check. Point it at a private folder and at a closed loopback port,
// so the tests neither touch the user's update state nor reach the network.
class QuietUpdateCheck : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("velto-editor-updates");
        folder.createDirectory();
        setenv ("BRINDLE_UPDATE_DIR", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("BRINDLE_UPDATE_FEED", "http://127.0.0.1:9/feed.json", 1);
    }

    void TearDown() override { folder.deleteRecursively(); }

private:
    juce::File folder;
};

[[maybe_unused]] auto* const quietUpdateCheck = ::testing::AddGlobalTestEnvironment (new QuietUpdateCheck);
} // namespace

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= until)
            return false;

        if (!juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }

    return true;
}

void drainPendingMessages()
{
    for (int i = 0; i < 10000 && juce::detail::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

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

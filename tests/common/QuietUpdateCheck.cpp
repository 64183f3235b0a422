#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

namespace
{
// Opening an editor joins the update check. A private folder and a closed loopback port keep the
// tests away from the user's update state and off the network.
class QuietUpdateCheck : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("velto-test-updates");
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

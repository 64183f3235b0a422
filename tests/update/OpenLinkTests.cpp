#include "MessagePump.h"

#include <update/DetailsPanel.h>
#include <update/OpenLink.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Puts a fake xdg-open first on PATH that writes each argument it gets, one per line, to a file;
// the links under test carry a command that would leave a marker file if any shell ever ran it.
class OpenLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        const auto opener = folder.getChildFile ("xdg-open");
        ASSERT_TRUE (opener.replaceWithText (
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record.getFullPathName() +
                ".part\"\nmv \"" + record.getFullPathName() + ".part\" \"" + record.getFullPathName() + "\"\n",
            false, false, "\n"));
        ASSERT_TRUE (opener.setExecutePermission (true));
        oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    void TearDown() override
    {
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    // The arguments the opener got, or nothing if it was not started within the time.
    juce::StringArray recordedArguments (int timeoutMs = 5000)
    {
        if (!pumpMessagesUntil ([this] { return record.existsAsFile(); }, timeoutMs))
            return {};

        juce::StringArray lines;
        lines.addLines (record.loadFileAsString());
        lines.removeEmptyStrings (false);
        record.deleteFile();
        return lines;
    }

    juce::String withMarkerCommand (const juce::String& pattern) const
    {
        return pattern.replace ("CMD", "touch " + marker.getFullPathName());
    }

    juce::File folder = juce::File::createTempFile ("velto-open");
    juce::File record = folder.getChildFile ("arguments");
    juce::File marker = folder.getChildFile ("pwned");
    juce::String oldPath;
};

TEST_F (OpenLink, HandsTheLinkToTheOpenerAsOneArgument)
{
    for (auto link : {"https://brindle-audio.com/get/velto-1.1.pkg", "https://a.example/x?a=1&b=(2)*;c=%20#frag",
                      "https://localhost:8443/download"})
    {
        ASSERT_TRUE (brupdate::openInBrowser (link)) << link;
        EXPECT_EQ (recordedArguments(), juce::StringArray (link)) << link;
    }
}

TEST_F (OpenLink, RefusesLinksAShellCouldActOn)
{
    for (auto pattern :
         {"https://example.invalid/$(CMD)", "https://example.invalid/`CMD`", "https://example.invalid/\"; CMD; \"",
          "https://example.invalid/'; CMD; '", "https://example.invalid/a\n CMD", "https://example.invalid/a\\\"; CMD"})
    {
        const auto link = withMarkerCommand (pattern);
        EXPECT_FALSE (brupdate::openInBrowser (link)) << link;
    }

    EXPECT_TRUE (recordedArguments (500).isEmpty());
    EXPECT_FALSE (marker.exists());
}

TEST_F (OpenLink, RefusesPlainHttpEvenToThisMachine)
{
    for (auto link : {"http://127.0.0.1:8080/admin", "http://localhost/"})
        EXPECT_FALSE (brupdate::openInBrowser (link)) << link;

    EXPECT_TRUE (recordedArguments (500).isEmpty());
}

TEST_F (OpenLink, DownloadButtonOpensTheReleaseLink)
{
    brupdate::Release release;
    release.id = "velto";
    release.version = "1.1";
    release.url = "https://brindle-audio.com/get/velto-1.1.pkg?x=1&y=2";
    brupdate::DetailsPanel panel (release, "1.0.0", {}, {}, {});

    panel.downloadButton.triggerClick();
    EXPECT_EQ (recordedArguments(), juce::StringArray (release.url));
}
// With no opener to start, the panel stays and says so, instead of closing as if all went well.
TEST_F (OpenLink, ADownloadThatCannotStartTheBrowserSaysSo)
{
    setenv ("PATH", folder.getChildFile ("empty").getFullPathName().toRawUTF8(), 1);

    brupdate::Release release;
    release.id = "velto";
    release.version = "1.1";
    release.url = "https://brindle-audio.com/get/velto-1.1.pkg";
    int closed = 0;
    brupdate::DetailsPanel panel (release, "1.0.0", {}, [&] { ++closed; }, {});
    panel.setBounds (0, 0, 750, 480);
    panel.setVisible (true);

    panel.downloadButton.triggerClick();
    pumpMessagesFor (100);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (closed, 0);
    EXPECT_EQ (panel.problem, brupdate::kBrowserFailed);
}
} // namespace

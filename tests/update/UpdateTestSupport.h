#pragma once

#include "MessagePump.h"

#include <update/BrindleUpdate.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// Every test runs against its own temporary updates folder, and the feed address always points at
// this machine: no test ever touches the user's real folder or the maker's real server.
class UpdateTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    juce::File folder;
    juce::File stateFile() const { return folder.getChildFile ("state.json"); }
    juce::File cacheFile() const { return folder.getChildFile ("feed.json"); }

    void pointFeedAt (const juce::String& url);
    void writeCache (const juce::var& feed, juce::int64 fetchedAt, juce::int64 attemptedAt);
    void writeCacheOffering (const juce::String& version, bool critical = false);
    void writeText (const juce::File& file, const juce::String& text);
    juce::var readJson (const juce::File& file) const;

private:
    juce::TemporaryFile temporary;
};

namespace testfeed
{
inline constexpr juce::int64 kHourMs = 3600000;

juce::int64 now();
juce::String platform();

// A feed offering `version` of "velto" for this platform; `product` and `platformEntry` add or override keys.
juce::var offering (const juce::String& version, const juce::var& product = {}, const juce::var& platformEntry = {});
juce::var object (std::initializer_list<std::pair<juce::Identifier, juce::var>> fields);
juce::var array (std::initializer_list<juce::var> items);
juce::String toText (const juce::var& document);
} // namespace testfeed

// A named pipe where a file belongs. Opening it to read waits for a writer; should anything still
// be waiting after `graceMs`, the pipe's write end is opened so that the reader returns and the
// test fails instead of hanging, and hadToReleaseAReader() says so.
class PipeAt
{
public:
    explicit PipeAt (const juce::File& path, int graceMs = 3000);
    ~PipeAt();

    bool exists() const noexcept { return created; }
    bool hadToReleaseAReader() const noexcept { return released; }

private:
    const std::string path;
    bool created = false;
    std::atomic<bool> stop{false};
    std::atomic<bool> released{false};
    std::thread watcher;
};

// Makes a folder refuse new files for its lifetime: its permissions, and for a superuser (whom
// permissions do not stop) the immutable flag. applied() is false where neither works.
class UnwritableFolder
{
public:
    explicit UnwritableFolder (const juce::File& folder);
    ~UnwritableFolder();

    bool applied() const noexcept { return unwritable; }

private:
    bool refusesNewFiles() const;

    const juce::File folder;
    bool immutable = false;
    bool unwritable = false;
};

// Where rendered images go: the build's test-output folder.
juce::File testOutputFile (const juce::String& name);
void savePng (const juce::Image& image, const juce::String& name);

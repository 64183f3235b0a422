#pragma once

#include "MessagePump.h"

#include <update/BrindleUpdate.h>

#include <gtest/gtest.h>

#include <functional>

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

// Runs the message loop until the condition holds or the time is up; returns the condition.

// Where rendered images go: the build's test-output folder.
juce::File testOutputFile (const juce::String& name);
void savePng (const juce::Image& image, const juce::String& name);

#include "LoopbackServer.h"
#include "UpdateTestSupport.h"

#include <update/UpdateFiles.h>

using namespace testfeed;

namespace
{
class UpdateThrottling : public UpdateTest
{
protected:
    void SetUp() override
    {
        UpdateTest::SetUp();
        ASSERT_TRUE (server.isListening());
        server.route ("/feed", LoopbackServer::text (200, toText (offering ("1.2"))));
        pointFeedAt (server.url ("/feed"));
    }

    // Returns whether a fetch was started, and lets it finish.
    bool checkOnce()
    {
        juce::SharedResourcePointer<brupdate::Service> service;
        service->checkIfDue();
        const auto started = service->isChecking();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return !service->isChecking(); }));
        return started;
    }

    LoopbackServer server;
};

struct ScheduleCase
{
    const char* name;
    bool cached;
    juce::int64 fetchedAgo;
    juce::int64 attemptedAgo;
    bool fetches;
};

constexpr juce::int64 kMinuteMs = 60000;

const ScheduleCase scheduleCases[] = {
    {"no cache file", false, 0, 0, true},
    {"fetched 19 hours ago", true, 19 * kHourMs, 19 * kHourMs, false},
    {"fetched 20 hours ago", true, 20 * kHourMs, 20 * kHourMs, true},
    {"fetched 20 hours ago, attempted 59 minutes ago", true, 20 * kHourMs, 59 * kMinuteMs, false},
    {"fetched 20 hours ago, attempted 61 minutes ago", true, 20 * kHourMs, 61 * kMinuteMs, true},
    {"clock set back before the last fetch", true, -kHourMs, 30 * kHourMs, false},
};

TEST_F (UpdateThrottling, FetchesOnlyWhenTheScheduleAllows)
{
    for (const auto& c : scheduleCases)
    {
        SCOPED_TRACE (c.name);
        cacheFile().deleteFile();

        if (c.cached)
            writeCache (offering ("1.1"), now() - c.fetchedAgo, now() - c.attemptedAgo);

        const auto requestsBefore = server.requestsFor ("/feed");
        EXPECT_EQ (checkOnce(), c.fetches);
        EXPECT_EQ (server.requestsFor ("/feed") - requestsBefore, c.fetches ? 1 : 0);
    }
}

TEST_F (UpdateThrottling, FailedFetchDelaysTheNextAttemptByAnHour)
{
    server.route ("/feed", LoopbackServer::text (500, "busy"));
    writeCache (offering ("1.1"), now() - 30 * kHourMs, now() - 30 * kHourMs);
    const auto fetchedAt = static_cast<juce::int64> (readJson (cacheFile())["fetchedAt"]);

    EXPECT_TRUE (checkOnce());
    const auto cache = readJson (cacheFile());
    EXPECT_EQ (static_cast<juce::int64> (cache["fetchedAt"]), fetchedAt);
    EXPECT_GT (static_cast<juce::int64> (cache["attemptedAt"]), now() - kMinuteMs);

    EXPECT_FALSE (checkOnce());

    writeCache (cache["feed"], fetchedAt, now() - 61 * kMinuteMs);
    EXPECT_TRUE (checkOnce());
    EXPECT_EQ (server.requestsFor ("/feed"), 2);
}

// Nothing can be written down, so this process remembers the fetch itself: otherwise every
// editor opening would fetch again.
TEST_F (UpdateThrottling, AnUnwritableFolderFetchesOnceAndSaysItCouldNotSave)
{
    for (const auto withLockFile : {false, true})
    {
        SCOPED_TRACE (withLockFile ? "with a lock file" : "without a lock file");
        const auto updates = folder.getChildFile (withLockFile ? "locked" : "bare");
        ASSERT_TRUE (updates.createDirectory());
        setenv ("BRINDLE_UPDATE_DIR", updates.getFullPathName().toRawUTF8(), 1);

        ASSERT_TRUE (!withLockFile || updates.getChildFile (".lock").create());

        const UnwritableFolder readOnly (updates);

        if (!readOnly.applied())
            GTEST_SKIP() << "this machine cannot make a folder refuse new files";

        const auto requestsBefore = server.requestsFor ("/feed");

        {
            juce::SharedResourcePointer<brupdate::Service> service;
            service->checkIfDue();
            ASSERT_TRUE (service->isChecking());
            EXPECT_TRUE (pumpMessagesUntil ([&] { return !service->isChecking(); }));
            EXPECT_EQ (service->getLastError(), brupdate::kFilesNotSaved);
            EXPECT_EQ (service->availableUpdate ("velto", "1.0.0").version, "1.2");
        }

        // The next editor, with a service of its own, still knows the release and does not fetch.
        EXPECT_FALSE (checkOnce());
        EXPECT_EQ (server.requestsFor ("/feed") - requestsBefore, 1);
        EXPECT_EQ (juce::SharedResourcePointer<brupdate::Service>()->availableUpdate ("velto", "1.0.0").version, "1.2");
        EXPECT_FALSE (updates.getChildFile ("feed.json").exists());
    }
}

TEST_F (UpdateThrottling, DisabledStopsFetchingButKeepsTheCachedRelease)
{
    writeText (stateFile(), R"({ "enabled": false })");
    writeCache (offering ("1.1"), now() - 30 * kHourMs, now() - 30 * kHourMs);

    juce::SharedResourcePointer<brupdate::Service> service;
    service->checkIfDue();
    EXPECT_FALSE (service->isChecking());
    EXPECT_EQ (service->availableUpdate ("velto", "1.0.0").version, "1.1");

    cacheFile().deleteFile();
    service->checkIfDue();
    EXPECT_FALSE (service->isChecking());
    EXPECT_EQ (server.requestsFor ("/feed"), 0);
}

TEST_F (UpdateThrottling, AdoptsOnlyANewerCache)
{
    writeCache (offering ("1.1"), now() - 2 * kHourMs, now());
    juce::SharedResourcePointer<brupdate::Service> service;
    EXPECT_EQ (service->availableUpdate ("velto", "1.0.0").version, "1.1");

    writeCache (offering ("1.3"), now() - 3 * kHourMs, now());
    service->loadCache();
    EXPECT_EQ (service->availableUpdate ("velto", "1.0.0").version, "1.1");

    writeCache (offering ("1.3"), now() - kHourMs, now());
    service->loadCache();
    EXPECT_EQ (service->availableUpdate ("velto", "1.0.0").version, "1.3");
}

TEST_F (UpdateThrottling, TimesFarOutOfRangeStillFollowTheRules)
{
    const std::pair<const char*, bool> cases[] = {
        {R"({ "fetchedAt": -1e300, "attemptedAt": "soon" })", true},
        {R"({ "fetchedAt": -9223372036854775807, "attemptedAt": -9223372036854775807 })", true},
        {R"({ "fetchedAt": 1e300 })", false},
        {R"({ "fetchedAt": 0, "attemptedAt": 9223372036854775807 })", false},
    };

    for (const auto& [text, fetches] : cases)
    {
        writeText (cacheFile(), text);
        EXPECT_EQ (checkOnce(), fetches) << text;
    }
}

// A fixed clock tells "less than" from "at most": each wait is over exactly at its full length.
TEST_F (UpdateThrottling, WaitsAreOverExactlyAtTheirFullLength)
{
    constexpr juce::int64 clockNow = 1800000000000;
    constexpr juce::int64 twentyHours = 20 * kHourMs;

    const ScheduleCase cases[] = {
        {"fetched one millisecond short of 20 hours ago", true, twentyHours - 1, twentyHours, false},
        {"fetched exactly 20 hours ago", true, twentyHours, twentyHours, true},
        {"attempted one millisecond short of an hour ago", true, twentyHours, kHourMs - 1, false},
        {"attempted exactly an hour ago", true, twentyHours, kHourMs, true},
    };

    juce::SharedResourcePointer<brupdate::Service> service;
    service->clock = [] { return clockNow; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeCache (offering ("1.1"), clockNow - c.fetchedAgo, clockNow - c.attemptedAgo);
        EXPECT_EQ (checkOnce(), c.fetches);
    }
}
} // namespace

#include "LoopbackServer.h"
#include "UpdateTestSupport.h"

#include <update/SafeJson.h>
#include <update/UpdateFetcher.h>
#include <update/UpdateFiles.h>
#include <update/UpdateRules.h>

#include <pthread.h>

using namespace testfeed;

namespace
{
constexpr size_t kLimit = 1048576;

struct CountingListener : brupdate::Service::Listener
{
    void updateInfoChanged() override { ++calls; }
    int calls = 0;
};

juce::String padded (const juce::var& feed, size_t size)
{
    auto text = toText (feed);
    return text + juce::String::repeatedString (" ", (int)(size - (size_t)text.getNumBytesAsUTF8()));
}

// A feed offering 1.2 whose extra key "deep" makes the whole document `depth` levels deep.
juce::String nestedFeed (int depth)
{
    const auto text = toText (offering ("1.2"));
    const auto arrays = depth - 1;
    return text.upToLastOccurrenceOf ("}", false, false) + ", \"deep\": " + juce::String::repeatedString ("[", arrays) +
           juce::String::repeatedString ("]", arrays) + "}";
}

class UpdateFetching : public UpdateTest
{
protected:
    void SetUp() override
    {
        UpdateTest::SetUp();
        ASSERT_TRUE (server.isListening());
    }

    // Runs one fetch through the shared service and returns its last error.
    juce::String fetchOnce (CountingListener& listener)
    {
        juce::SharedResourcePointer<brupdate::Service> service;
        service->addListener (&listener);
        service->checkIfDue();
        EXPECT_TRUE (service->isChecking());
        EXPECT_TRUE (pumpMessagesUntil ([&] { return !service->isChecking(); }, 20000));
        service->removeListener (&listener);
        announced = service->availableUpdate ("velto", "1.0.0").version;
        return service->getLastError();
    }

    LoopbackServer server;
    juce::String announced;
};

struct FetchCase
{
    const char* name;
    std::function<juce::String (LoopbackServer&)> prepare; // routes replies, returns the feed address
    const char* error;
};

std::vector<FetchCase> fetchCases()
{
    const auto serve = [] (int status, juce::String body)
    {
        return [status, body] (LoopbackServer& s)
        {
            s.route ("/feed", LoopbackServer::text (status, body));
            return s.url ("/feed");
        };
    };

    const auto feed12 = toText (offering ("1.2"));
    const juce::String couldNotRead ("The update feed could not be read.");
    const juce::String tooLarge ("The update feed is unexpectedly large.");

    return {
        {"success", serve (200, feed12), ""},
        {"connection fails",
         [] (LoopbackServer&) { return "http://127.0.0.1:" + juce::String (closedLoopbackPort()) + "/feed"; },
         "Could not reach brindle-audio.com. Check your internet connection."},
        {"not found", serve (404, "gone"), "The update server answered 404."},
        {"server error", serve (500, feed12), "The update server answered 500."},
        {"body of exactly 1 MiB", serve (200, padded (offering ("1.2"), kLimit)), ""},
        {"body one byte over 1 MiB", serve (200, padded (offering ("1.2"), kLimit + 1)),
         "The update feed is unexpectedly large."},
        {"not JSON", serve (200, "<html>hello</html>"), "The update feed could not be read."},
        {"JSON of the wrong shape", serve (200, R"({ "schema": 2, "products": {} })"),
         "The update feed could not be read."},
        {"empty body", serve (200, ""), "The update feed could not be read."},
        {"one mebibyte of brackets", serve (200, juce::String::repeatedString ("[", (int)kLimit)),
         "The update feed could not be read."},
        {"single-quoted text hiding half a million brackets",
         serve (200, R"({"schema":1,"products":{},"x":['"',)" + juce::String::repeatedString ("[", 500000)),
         "The update feed could not be read."},
        {"feed nested one level too deep", serve (200, nestedFeed (brupdate::kMaxFeedNesting + 1)),
         "The update feed could not be read."},
        // Plain HTTP is accepted for the feed address the environment gives, never for where it redirects.
        {"redirect to this server over plain HTTP",
         [feed12] (LoopbackServer& s)
         {
             s.route ("/feed", LoopbackServer::text (200, feed12));
             s.route ("/old", LoopbackServer::redirect (301, s.url ("/feed")));
             return s.url ("/old");
         },
         "The update server answered 301."},
        {"relative redirect over plain HTTP",
         [feed12] (LoopbackServer& s)
         {
             s.route ("/a/feed", LoopbackServer::text (200, feed12));
             s.route ("/a/1", LoopbackServer::redirect (302, "feed"));
             return s.url ("/a/1");
         },
         "The update server answered 302."},
        {"redirect to plain HTTP on another host",
         [feed12] (LoopbackServer& s)
         {
             // 127.0.0.2 is this machine too, but not an address the rule allows for plain HTTP.
             s.route ("/feed", LoopbackServer::text (200, feed12));
             s.route ("/moved", LoopbackServer::redirect (302, s.url ("/feed").replace ("127.0.0.1", "127.0.0.2")));
             return s.url ("/moved");
         },
         "The update server answered 302."},
        {"redirect to HTTPS is followed",
         [] (LoopbackServer& s)
         {
             s.route ("/moved", LoopbackServer::redirect (
                                    307, "https://127.0.0.1:" + juce::String (closedLoopbackPort()) + "/feed"));
             return s.url ("/moved");
         },
         "Could not reach brindle-audio.com. Check your internet connection."},
    };
}

TEST_F (UpdateFetching, RecordsEachOutcomeAndKeepsThePreviousFeedOnFailure)
{
    for (const auto& c : fetchCases())
    {
        SCOPED_TRACE (c.name);
        const auto before = now() - 21 * kHourMs;
        auto seeded =
            object ({{"feed", offering ("1.1")}, {"fetchedAt", before}, {"attemptedAt", before}, {"mirror", "kept"}});
        writeText (cacheFile(), toText (seeded));
        pointFeedAt (c.prepare (server));

        const auto started = now();
        CountingListener listener;
        const auto error = fetchOnce (listener);
        const auto succeeded = juce::String (c.error).isEmpty();

        EXPECT_EQ (error, juce::String (c.error));
        EXPECT_EQ (listener.calls, 1);
        EXPECT_EQ (announced, succeeded ? "1.2" : "1.1");

        const auto cache = readJson (cacheFile());
        const auto attemptedAt = static_cast<juce::int64> (cache["attemptedAt"]);
        EXPECT_GE (attemptedAt, started);
        EXPECT_EQ (cache["mirror"], juce::var ("kept"));
        const auto fetchedAt = static_cast<juce::int64> (cache["fetchedAt"]);

        if (succeeded)
            EXPECT_GE (fetchedAt, attemptedAt);
        else
            EXPECT_EQ (fetchedAt, before);
        EXPECT_EQ (cache["feed"]["products"]["velto"][juce::Identifier (platform())]["version"],
                   juce::var (succeeded ? "1.2" : "1.1"));
    }

    EXPECT_EQ (server.requestsFor ("/a/feed"), 0);
}

TEST_F (UpdateFetching, ReplacesAnUnreadableCacheWithOnlyTheNewKeys)
{
    server.route ("/feed", LoopbackServer::text (200, toText (offering ("1.2"))));
    pointFeedAt (server.url ("/feed"));

    for (auto unreadable : {"this is not JSON", "[1, 2]"})
    {
        writeText (cacheFile(), unreadable);

        CountingListener listener;
        EXPECT_EQ (fetchOnce (listener), "") << unreadable;

        const auto cache = readJson (cacheFile());
        const auto* fields = cache.getDynamicObject();
        ASSERT_NE (fields, nullptr) << unreadable;
        EXPECT_EQ (fields->getProperties().size(), 3) << unreadable;

        for (auto key : {"feed", "fetchedAt", "attemptedAt"})
            EXPECT_TRUE (fields->hasProperty (key)) << unreadable << ": " << key;
    }
}

TEST_F (UpdateFetching, AsksForJsonWithoutCaches)
{
    server.route ("/feed", LoopbackServer::text (200, toText (offering ("1.2"))));
    pointFeedAt (server.url ("/feed"));

    CountingListener listener;
    EXPECT_EQ (fetchOnce (listener), "");

    const auto headers = server.lastRequestHeaders().joinIntoString ("\n");
    EXPECT_TRUE (headers.containsIgnoreCase ("Accept: application/json")) << headers;
    EXPECT_TRUE (headers.containsIgnoreCase ("Cache-Control: no-cache")) << headers;
}

TEST_F (UpdateFetching, UsesTheFeedVariableOnlyWhenItIsAnAcceptableAddress)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "https://brindle-audio.com/updates.json"},
        {"http://brindle-audio.com/updates.json", "https://brindle-audio.com/updates.json"},
        {"ftp://127.0.0.1/feed", "https://brindle-audio.com/updates.json"},
        {"  http://127.0.0.1:8123/feed  ", "http://127.0.0.1:8123/feed"},
        {"http://localhost:8123/feed", "http://localhost:8123/feed"},
        {"https://mirror.example.org/feed.json", "https://mirror.example.org/feed.json"},
    };

    for (const auto& [variable, expected] : cases)
    {
        pointFeedAt (variable);
        EXPECT_EQ (brupdate::feedAddress(), juce::String (expected)) << variable;
    }
}

TEST_F (UpdateFetching, ResolvesRedirectLocations)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"https://a.example/x/feed.json", "https://b.example/y", "https://b.example/y"},
        {"https://a.example/x/feed.json", "/y", "https://a.example/y"},
        {"https://a.example/x/feed.json?q=1", "y.json", "https://a.example/x/y.json"},
        {"https://a.example", "y.json", "https://a.example/y.json"},
        {"https://a.example/x", "//c.example/z", "https://c.example/z"},
        {"https://a.example/x", "", ""},
    };

    for (const auto& [from, location, expected] : cases)
        EXPECT_EQ (brupdate::redirectTarget (from, location), juce::String (expected)) << from << " + " << location;
}

TEST_F (UpdateFetching, ClosingTheLastEditorCancelsASlowDownloadAndWritesNothing)
{
    auto slow = LoopbackServer::text (200, toText (offering ("1.2")));
    slow.delayInsideBodyMs = 60000;
    server.route ("/slow", slow);
    pointFeedAt (server.url ("/slow"));

    CountingListener listener;
    auto pill = std::make_unique<brupdate::UpdatePill> ("velto", "1.0.0", brupdate::Style{});
    juce::SharedResourcePointer<brupdate::Service>()->addListener (&listener);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.requestsFor ("/slow") == 1; }));
    juce::Thread::sleep (300); // let the first half of the body arrive

    const auto started = juce::Time::getMillisecondCounter();
    pill.reset();
    const auto elapsed = juce::Time::getMillisecondCounter() - started;

    // Closing used to wait the half second or more the cancelled transfer took to wind down.
    RecordProperty ("closeMs", (int)elapsed);
    EXPECT_LT (elapsed, 250u);
    // The transfer winds down on its own thread and hands nothing to the service that has gone.
    EXPECT_TRUE (pumpMessagesUntil ([] { return brupdate::runningFetches() == 0; }));
    pumpMessagesFor (100);
    EXPECT_EQ (listener.calls, 0);

    // Only the attempt, recorded when the fetch began.
    const auto cache = readJson (cacheFile());
    ASSERT_NE (cache.getDynamicObject(), nullptr);
    EXPECT_EQ (cache.getDynamicObject()->getProperties().size(), 1);
    EXPECT_TRUE (cache.hasProperty ("attemptedAt"));
}

// A fetch left to run down still uses JUCE and libcurl, so JUCE's shutdown waits for it: a host
// that closes the editor and then the plug-in must not unload code a fetch thread is running.
TEST_F (UpdateFetching, ShuttingJuceDownWaitsForAFetchLeftToRunDown)
{
    juce::ChildProcess other;
    ASSERT_TRUE (other.start (juce::StringArray{VELTO_FETCH_AT_SHUTDOWN}));
    ASSERT_TRUE (other.waitForProcessToFinish (30000));
    EXPECT_EQ (other.getExitCode(), 0u) << "1: a fetch was still running after JUCE shut down";
}

TEST_F (UpdateFetching, RecordsTheAttemptBeforeTheTransferEnds)
{
    auto slow = LoopbackServer::text (200, toText (offering ("1.2")));
    slow.delayInsideBodyMs = 1500;
    server.route ("/slow", slow);
    pointFeedAt (server.url ("/slow"));

    const auto started = now();
    juce::SharedResourcePointer<brupdate::Service> service;
    service->checkIfDue();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.requestsFor ("/slow") == 1; }));

    EXPECT_TRUE (service->isChecking());
    EXPECT_GE (static_cast<juce::int64> (readJson (cacheFile())["attemptedAt"]), started);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !service->isChecking(); }));
    EXPECT_EQ (service->getLastError(), "");
}

TEST_F (UpdateFetching, GivesUpOnAServerThatTakesTooLong)
{
    auto dripping = LoopbackServer::text (200, toText (offering ("1.2")) + juce::String::repeatedString (" ", 3000));
    dripping.dripEveryMs = 20; // a byte at a time: every network timeout stays satisfied
    auto silent = LoopbackServer::text (200, toText (offering ("1.2")));
    silent.delayBeforeHeadersMs = 60000;

    for (const auto& [name, reply] : {std::pair{"drips its body", dripping}, std::pair{"never answers", silent}})
    {
        SCOPED_TRACE (name);
        cacheFile().deleteFile();
        server.route ("/feed", reply);
        pointFeedAt (server.url ("/feed"));

        juce::SharedResourcePointer<brupdate::Service> service;
        service->fetchDeadlineMs = 1000;
        const auto started = juce::Time::getMillisecondCounter();
        service->checkIfDue();
        ASSERT_TRUE (service->isChecking());
        EXPECT_TRUE (pumpMessagesUntil ([&] { return !service->isChecking(); }, 20000));

        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 8000u);
        EXPECT_EQ (service->getLastError(), "The update server took too long to answer.");
        EXPECT_EQ (service->availableUpdate ("velto", "1.0.0").version, "");
        EXPECT_FALSE (readJson (cacheFile()).hasProperty ("fetchedAt"));
        EXPECT_TRUE (readJson (cacheFile()).hasProperty ("attemptedAt"));
    }
}

// Whatever a fetch accepts, the cache must give back; otherwise each editor opening would fetch again.
TEST_F (UpdateFetching, AcceptedFeedsReadBackFromTheCache)
{
    // "1E5" comes back as "100000.0": this body grows to about 2.5 MiB when written again.
    const auto growing = [] (size_t size)
    {
        auto text = juce::String (R"({"schema":1,"products":{},"pad":[1E5)");
        const auto count = (int)((size - (size_t)text.length() - 2) / 4);
        return text + juce::String::repeatedString (",1E5", count) + "]}";
    };

    const std::pair<const char*, juce::String> cases[] = {
        {"nested exactly to the limit", nestedFeed (brupdate::kMaxFeedNesting)},
        {"numbers that grow when written again", growing (kLimit - 16)},
    };

    for (const auto& [name, body] : cases)
    {
        SCOPED_TRACE (name);
        cacheFile().deleteFile();
        server.route ("/feed", LoopbackServer::text (200, body));
        pointFeedAt (server.url ("/feed"));

        CountingListener listener;
        const auto error = fetchOnce (listener);
        const auto cache = brupdate::readJsonFile (cacheFile());

        ASSERT_NE (cache.getDynamicObject(), nullptr) << "the cache must read back";
        EXPECT_TRUE (cache.hasProperty ("attemptedAt"));
        EXPECT_EQ (brupdate::isValidFeed (cache["feed"]), error.isEmpty()) << error;
        EXPECT_TRUE (error.isEmpty() || error == "The update feed could not be read.") << error;
        RecordProperty (name, error.isEmpty() ? "cached" : "refused");
    }
}

TEST_F (UpdateFetching, AFeedWhoseLinkAShellWouldRunAnnouncesNothing)
{
    server.route ("/feed", LoopbackServer::text (200, toText (offering ("1.2", {}, object ({{"url", "https://example.invalid/$(touch pwned)"}})))));
    pointFeedAt (server.url ("/feed"));

    CountingListener listener;
    EXPECT_EQ (fetchOnce (listener), "");
    EXPECT_EQ (announced, "");
}

// No thread can get a stack this size, not even one glibc has kept from an earlier thread.
void makeNewThreadsImpossible()
{
    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, (size_t)1 << 47);
    pthread_setattr_default_np (&attributes);
    pthread_attr_destroy (&attributes);
}

TEST_F (UpdateFetching, AThreadThatCannotStartLeavesTheServiceIdleAndTheCacheAlone)
{
    GTEST_FLAG_SET (death_test_style, "fast");

    EXPECT_EXIT (
        {
            CountingListener listener;
            juce::SharedResourcePointer<brupdate::Service> service;
            service->addListener (&listener);
            makeNewThreadsImpossible();
            service->checkIfDue();
            const auto idle = !service->isChecking();
            const auto reported = service->getLastError() == "Could not start the update check.";
            pumpMessagesFor (100);
            std::_Exit ((idle ? 0 : 1) + (reported ? 0 : 2) + (listener.calls == 0 ? 0 : 4) +
                        (cacheFile().exists() ? 8 : 0));
        },
        ::testing::ExitedWithCode (0), "");
}
} // namespace

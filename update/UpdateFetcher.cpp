#include "UpdateFetcher.h"

#include "NetworkLibrary.h"
#include "SafeJson.h"
#include "UpdateFiles.h"
#include "UpdateRules.h"
#include "UpdateSite.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace brupdate
{
namespace
{
constexpr int kConnectTimeoutMs = 8000;
constexpr int kMaxRedirects = 3;
constexpr int kChunkBytes = 8192;
constexpr size_t kMaxBodyBytes = 1048576;

const juce::String couldNotRead ("The update feed could not be read.");

juce::String couldNotReach()
{
    return juce::String ("Could not reach ") + kSiteDomain + ". Check your internet connection.";
}

// Sets the given keys of the cache, carrying every other key over. This thread may wait a while
// for the lock; the message thread never does.
Rewrite changeCache (const juce::File& cache, std::initializer_list<std::pair<juce::Identifier, juce::var>> fields)
{
    return rewriteJsonFile (cache, kFilesLockWaitMs,
                            [&] (juce::DynamicObject& content)
                            {
                                for (const auto& [key, value] : fields)
                                    content.setProperty (key, value);
                            });
}

// Fetch threads that have not ended. Never destroyed: a thread may end after everything else.
struct FetchCount
{
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
};

FetchCount& fetchCount()
{
    static auto* count = new FetchCount();
    return *count;
}

void fetchEnded()
{
    auto& count = fetchCount();
    const std::lock_guard<std::mutex> guard (count.mutex);
    --count.running;
    count.changed.notify_all();
}

// A fetch left to run down still uses JUCE and the system's network library, whose static objects
// go after JUCE shuts down (when the last plug-in instance closes, or the library unloads). JUCE
// deletes this object as it shuts down, and it waits, bounded, for the cancelled fetches to end.
class WaitForFetchesAtShutdown : public juce::DeletedAtShutdown
{
public:
    // Message thread, as every fetch starts there.
    static void ensureExists()
    {
        if (instance == nullptr)
            instance = new WaitForFetchesAtShutdown();
    }

    ~WaitForFetchesAtShutdown() override
    {
        instance = nullptr;
        auto& count = fetchCount();
        std::unique_lock<std::mutex> guard (count.mutex);
        count.changed.wait_for (guard, std::chrono::seconds (10), [&count] { return count.running == 0; });
    }

private:
    static inline WaitForFetchesAtShutdown* instance = nullptr;
};

bool isRedirect (int status) noexcept
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

juce::String originOf (const juce::String& url)
{
    const auto scheme = url.upToFirstOccurrenceOf ("://", true, false);
    const auto rest = url.fromFirstOccurrenceOf ("://", false, false);
    const auto end = rest.indexOfAnyOf ("/?#");
    return scheme + (end < 0 ? rest : rest.substring (0, end));
}
} // namespace

juce::String feedAddress()
{
    const auto custom = juce::SystemStats::getEnvironmentVariable ("BRINDLE_UPDATE_FEED", {}).trim();
    return acceptableUrl (custom) || isLoopbackHttp (custom) ? custom : defaultFeedAddress();
}

int runningFetches()
{
    auto& count = fetchCount();
    const std::lock_guard<std::mutex> guard (count.mutex);
    return count.running;
}

juce::String redirectTarget (const juce::String& from, const juce::String& location)
{
    if (location.isEmpty())
        return {};

    if (location.startsWith ("//"))
        return from.upToFirstOccurrenceOf ("://", false, false) + ":" + location;

    const auto origin = originOf (from);

    if (location.startsWithChar ('/'))
        return origin + location;

    if (location.contains ("://"))
        return location;

    auto path = from.substring (origin.length());

    if (const auto end = path.indexOfAnyOf ("?#"); end >= 0)
        path = path.substring (0, end);

    const auto folder = path.upToLastOccurrenceOf ("/", true, false);
    return origin + (folder.isEmpty() ? juce::String ("/") : folder) + location;
}

std::shared_ptr<Service::Fetcher> Service::Fetcher::start (Service& service, juce::int64 attempted,
                                                           std::function<juce::int64()> wallClock)
{
    std::shared_ptr<Fetcher> fetch (new Fetcher (service, attempted, std::move (wallClock)));
    WaitForFetchesAtShutdown::ensureExists();

    {
        auto& count = fetchCount();
        const std::lock_guard<std::mutex> guard (count.mutex);
        ++count.running;
    }

    const auto launched = juce::Thread::launch (juce::Thread::Priority::low,
                                                [fetch]() mutable
                                                {
                                                    juce::Thread::setCurrentThreadName ("Brindle update check");
                                                    fetch->run();
                                                    fetch.reset(); // the last holder, once the service has gone
                                                    fetchEnded();
                                                });

    if (launched)
        return fetch;

    fetchEnded();
    return nullptr;
}

Service::Fetcher::Fetcher (Service& service, juce::int64 attempted, std::function<juce::int64()> wallClock)
    : address (feedAddress()), cache (cacheFile()), attemptedAt (attempted), now (std::move (wallClock)),
      owner (&service)
{
}

void Service::Fetcher::abandon()
{
    abandoned = true;
    const juce::ScopedLock sl (lock);
    owner = nullptr;

    // Cancelling makes a blocking connect or read return soon; nobody waits for it.
    if (currentStream != nullptr)
        currentStream->cancel();
}

void Service::Fetcher::giveUp()
{
    timedOut = true;
    const juce::ScopedLock sl (lock);

    if (currentStream != nullptr)
        currentStream->cancel();
}

std::optional<Service::Fetcher::Result> Service::Fetcher::takeResult()
{
    const juce::ScopedLock sl (lock);
    auto taken = std::move (result);
    result.reset();
    return taken;
}

juce::String Service::Fetcher::interrupted() const
{
    return timedOut ? juce::String ("The update server took too long to answer.") : juce::String();
}

void Service::Fetcher::run()
{
    Result finished;
    finished.cache = cache;
    finished.attemptedAt = attemptedAt;

    // Recorded before the transfer starts, so that other processes opening an editor meanwhile
    // do not start fetches of their own.
    const auto attempt = changeCache (cache, {{"attemptedAt", attemptedAt}});
    finished.attemptSaved = attempt.problem.isEmpty();

    juce::MemoryBlock body;
    auto error = download (body);

    if (abandoned)
        return;

    finished.finishedAt = now();
    juce::var document;

    if (error.isEmpty())
    {
        document = parseSafeJson (body.getData(), body.getSize(), kMaxFeedNesting);

        if (!isValidFeed (document))
            error = couldNotRead;
    }

    // A feed whose cache would not read back is refused: an unreadable cache would defeat the
    // schedule and have every editor opening fetch again. A feed that could not be saved for
    // another reason is still true, and is handed over.
    if (error.isEmpty())
    {
        const auto stored = changeCache (cache, {{"fetchedAt", finished.finishedAt}, {"feed", document}});

        if (stored.wouldNotReadBack)
        {
            error = couldNotRead;
        }
        else
        {
            finished.feed = document;
            finished.feedSaved = stored.problem.isEmpty();
            error = stored.problem;
        }
    }

    finished.error = error.isNotEmpty() ? error : attempt.problem;
    handOver (std::move (finished));
}

void Service::Fetcher::handOver (Result finished)
{
    const juce::ScopedLock sl (lock);
    result = std::move (finished);

    if (owner != nullptr)
        owner->triggerAsyncUpdate();
}

// Redirects are followed here rather than by the network layer, so that every hop must pass
// the URL rule: an HTTPS feed must not be bounced to plain HTTP on some other host.
juce::String Service::Fetcher::download (juce::MemoryBlock& body)
{
    if (!networkLibraryAvailable())
        return couldNotReach();

    auto url = address;

    for (int redirects = 0;; ++redirects)
    {
        auto stream = open (url);

        if (stopping())
        {
            release (stream);
            return interrupted();
        }

        // With libcurl a refused connection still "connects", but without any status line.
        if (!stream->connect (nullptr) || stream->getStatusCode() <= 0 || stopping())
        {
            release (stream);
            return stopping() ? interrupted() : couldNotReach();
        }

        const auto status = stream->getStatusCode();

        // Only HTTPS: plain HTTP to this machine is for a test's feed address, never a redirect.
        if (isRedirect (status) && redirects < kMaxRedirects)
        {
            const auto next = redirectTarget (url, stream->getResponseHeaders()["Location"].trim());

            if (acceptableUrl (next))
            {
                release (stream);
                url = next;
                continue;
            }
        }

        auto error =
            status == 200 ? readBody (*stream, body) : "The update server answered " + juce::String (status) + ".";

        if (timedOut)
            error = interrupted();

        release (stream);
        return error;
    }
}

std::unique_ptr<juce::WebInputStream> Service::Fetcher::open (const juce::String& url)
{
    auto stream = std::make_unique<juce::WebInputStream> (juce::URL (url), false);
    stream->withConnectionTimeout (kConnectTimeoutMs)
        .withNumRedirectsToFollow (0)
        .withExtraHeaders ("Accept: application/json\r\nCache-Control: no-cache\r\n");

    const juce::ScopedLock sl (lock);
    currentStream = stream.get();
    return stream;
}

void Service::Fetcher::release (std::unique_ptr<juce::WebInputStream>& stream)
{
    {
        const juce::ScopedLock sl (lock);
        currentStream = nullptr;
    }

    stream.reset();
}

juce::String Service::Fetcher::readBody (juce::WebInputStream& stream, juce::MemoryBlock& body)
{
    std::array<char, kChunkBytes> chunk;

    for (;;)
    {
        if (stopping() || stream.isExhausted())
            return {};

        const auto bytesRead = stream.read (chunk.data(), kChunkBytes);

        if (bytesRead <= 0)
            return {};

        body.append (chunk.data(), (size_t)bytesRead);

        if (body.getSize() > kMaxBodyBytes)
            return "The update feed is unexpectedly large.";
    }
}
} // namespace brupdate

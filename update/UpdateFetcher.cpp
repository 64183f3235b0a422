#include "UpdateFetcher.h"

#include "NetworkLibrary.h"
#include "SafeJson.h"
#include "UpdateFiles.h"
#include "UpdateRules.h"
#include "UpdateSite.h"

#include <array>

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

// Sets the given keys of the cache, carrying every other key over.
Rewrite changeCache (std::initializer_list<std::pair<juce::Identifier, juce::var>> fields)
{
    return rewriteJsonFile (cacheFile(),
                            [&] (juce::DynamicObject& cache)
                            {
                                for (const auto& [key, value] : fields)
                                    cache.setProperty (key, value);
                            });
}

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
    return custom.isNotEmpty() && acceptableUrl (custom) ? custom : defaultFeedAddress();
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

Service::Fetcher::Fetcher (Service& owner, std::function<juce::int64()> clock)
    : juce::Thread ("Brindle update check"), service (&owner), now (std::move (clock))
{
}

Service::Fetcher::~Fetcher()
{
    signalThreadShouldExit();

    {
        // Cancelling makes a blocking connect or read return at once.
        const juce::ScopedLock sl (streamLock);

        if (currentStream != nullptr)
            currentStream->cancel();
    }

    stopThread (10000);
}

void Service::Fetcher::giveUp()
{
    timedOut = true;
    const juce::ScopedLock sl (streamLock);

    if (currentStream != nullptr)
        currentStream->cancel();
}

juce::String Service::Fetcher::interrupted() const
{
    return timedOut ? juce::String ("The update server took too long to answer.") : juce::String();
}

void Service::Fetcher::run()
{
    // Recorded before the transfer starts, so that other processes opening an editor meanwhile
    // do not start fetches of their own.
    const auto attemptProblem = changeCache ({{"attemptedAt", now()}}).problem;

    juce::MemoryBlock body;
    auto error = download (body);

    if (threadShouldExit())
        return;

    const auto finishedAt = now();
    juce::var document;

    if (error.isEmpty())
    {
        document = parseSafeJson (body.getData(), body.getSize(), kMaxFeedNesting);

        if (!isValidFeed (document))
            error = couldNotRead;
    }

    // A feed whose cache would not read back is refused: an unreadable cache would defeat the
    // schedule and have every editor opening fetch again.
    if (error.isEmpty())
    {
        const auto stored = changeCache ({{"fetchedAt", finishedAt}, {"feed", document}});
        error = stored.wouldNotReadBack ? couldNotRead : stored.problem;

        // A feed that could not be saved for another reason is still true, and is handed over.
        if (stored.wouldNotReadBack)
            document = juce::var();
    }
    else
    {
        document = juce::var();
    }

    service->handOver (document, error.isNotEmpty() ? error : attemptProblem, finishedAt);
}

// Redirects are followed here rather than by the network layer, so that every hop must pass
// the URL rule: an HTTPS feed must not be bounced to plain HTTP on some other host.
juce::String Service::Fetcher::download (juce::MemoryBlock& body)
{
    if (!networkLibraryAvailable())
        return couldNotReach();

    auto url = feedAddress();

    for (int redirects = 0;; ++redirects)
    {
        auto stream = open (url);

        if (threadShouldExit() || timedOut)
        {
            release (stream);
            return interrupted();
        }

        // With libcurl a refused connection still "connects", but without any status line.
        if (!stream->connect (nullptr) || stream->getStatusCode() <= 0 || timedOut)
        {
            release (stream);
            return threadShouldExit() ? juce::String() : timedOut ? interrupted() : couldNotReach();
        }

        const auto status = stream->getStatusCode();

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

    const juce::ScopedLock sl (streamLock);
    currentStream = stream.get();
    return stream;
}

void Service::Fetcher::release (std::unique_ptr<juce::WebInputStream>& stream)
{
    {
        const juce::ScopedLock sl (streamLock);
        currentStream = nullptr;
    }

    stream.reset();
}

juce::String Service::Fetcher::readBody (juce::WebInputStream& stream, juce::MemoryBlock& body)
{
    std::array<char, kChunkBytes> chunk;

    for (;;)
    {
        if (threadShouldExit() || timedOut || stream.isExhausted())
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

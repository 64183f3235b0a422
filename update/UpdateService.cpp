#include "BrindleUpdate.h"

#include "UpdateFetcher.h"
#include "UpdateFiles.h"
#include "UpdateRules.h"

namespace brupdate
{
namespace
{
constexpr juce::int64 kRefetchAfterMs = 72000000; // 20 hours between successful fetches
constexpr juce::int64 kRetryAfterMs = 3600000;    // one hour between attempts

// Times come from a file anyone can edit: clamping keeps "now - time" clear of overflow.
juce::int64 timeFrom (const juce::var& value)
{
    return clampedInteger (value, -kLargestInteger, kLargestInteger);
}

juce::var readCache()
{
    return readJsonFileLocked (cacheFile());
}
} // namespace

Service::Service()
{
    loadCache();
}

Service::~Service()
{
    stopTimer();
    fetcher.reset();
    cancelPendingUpdate();
}

void Service::loadCache()
{
    adoptCache (readCache());
}

void Service::adoptCache (const juce::var& cache)
{
    const auto cachedFeed = cache["feed"];
    const auto cachedAt = timeFrom (cache["fetchedAt"]);

    if (!isValidFeed (cachedFeed))
        return;

    const juce::ScopedLock sl (lock);

    if (feedFetchedAt < cachedAt)
    {
        feed = cachedFeed;
        feedFetchedAt = cachedAt;
    }
}

void Service::checkIfDue()
{
    // One read of the cache serves both the feed it holds and the schedule.
    const auto cache = readCache();
    adoptCache (cache);

    if (busy)
        return;

    if (!static_cast<bool> (readState().getProperty ("enabled", true)))
        return;

    const auto now = clock();

    if (now - timeFrom (cache["fetchedAt"]) < kRefetchAfterMs)
        return;

    if (now - timeFrom (cache["attemptedAt"]) < kRetryAfterMs)
        return;

    if (fetcher != nullptr)
    {
        if (fetcher->isThreadRunning())
            return;

        fetcher.reset();
    }

    busy = true;
    fetcher = std::make_unique<Fetcher> (*this, clock);

    if (!fetcher->startThread (juce::Thread::Priority::low))
    {
        busy = false;
        const juce::ScopedLock sl (lock);
        lastError = "Could not start the update check.";
        return;
    }

    // A server that drips bytes keeps every network timeout happy; this bounds the whole fetch.
    startTimer (fetchDeadlineMs);
}

void Service::timerCallback()
{
    stopTimer();

    if (fetcher != nullptr)
        fetcher->giveUp();
}

Release Service::availableUpdate (const juce::String& productId, const juce::String& currentVersion) const
{
    Release candidate;

    {
        const juce::ScopedLock sl (lock);
        candidate = releaseFromFeed (feed, productId);
    }

    if (!isAnnounceable (candidate) || compareVersions (candidate.version, currentVersion) <= 0)
        return {};

    if (candidate.critical)
        return candidate;

    const auto state = readState();
    const auto skipped = state["skipped"][juce::Identifier (productId)].toString();

    if (skipped.isNotEmpty() && compareVersions (skipped, candidate.version) >= 0)
        return {};

    return candidate;
}

void Service::addListener (Listener* listener)
{
    listeners.add (listener);
}

void Service::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void Service::handleAsyncUpdate()
{
    {
        const juce::ScopedLock sl (lock);

        if (!pending)
            return;

        pending = false;
        lastError = pendingError;

        // The fetcher hands over a feed only when it was read whole; a problem saving it to the
        // cache is reported, but does not make the feed any less true.
        if (isValidFeed (pendingFeed))
        {
            feed = pendingFeed;
            feedFetchedAt = pendingFetchedAt;
        }

        pendingFeed = juce::var();
    }

    stopTimer();
    busy = false;
    listeners.call ([] (Listener& l) { l.updateInfoChanged(); });
}

juce::String Service::getLastError() const
{
    const juce::ScopedLock sl (lock);
    return lastError;
}

void Service::reportProblem (const juce::String& problem)
{
    const juce::ScopedLock sl (lock);
    lastError = problem;
}

void Service::handOver (const juce::var& document, const juce::String& error, juce::int64 fetchedAt)
{
    {
        const juce::ScopedLock sl (lock);
        pendingFeed = document;
        pendingError = error;
        pendingFetchedAt = fetchedAt;
        pending = true;
    }

    triggerAsyncUpdate();
}
} // namespace brupdate

#include "BrindleUpdate.h"

#include "SafeJson.h"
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
    return readJsonFile (cacheFile());
}

// What this process fetched but could not write down, shaped like the cache file and kept for the
// folder it belongs to. Without it an updates folder that cannot be written would have every
// editor opening fetch again. Message thread only.
struct UnsavedCache
{
    juce::File folder;
    juce::var content;
};

UnsavedCache& unsavedCache()
{
    static UnsavedCache memory;
    return memory;
}

juce::var unsavedCacheOf (const juce::File& folder)
{
    return unsavedCache().folder == folder ? unsavedCache().content : juce::var();
}

void rememberWhatWasNotSaved (const Service::Fetcher::Result& finished)
{
    const auto feedLost = isValidFeed (finished.feed) && !finished.feedSaved;

    if (finished.attemptSaved && !feedLost)
        return;

    auto& memory = unsavedCache();
    const auto folder = finished.cache.getParentDirectory();

    if (memory.folder != folder || !isJsonObject (memory.content))
        memory = {folder, juce::var (new juce::DynamicObject())};

    auto& content = *memory.content.getDynamicObject();

    if (!finished.attemptSaved)
        content.setProperty ("attemptedAt", finished.attemptedAt);

    if (feedLost)
    {
        content.setProperty ("feed", finished.feed);
        content.setProperty ("fetchedAt", finished.finishedAt);
    }
}

// The later of the two times, the remembered one only where there is one.
juce::int64 latest (const juce::var& cache, const juce::var& remembered, const juce::Identifier& key)
{
    const auto saved = timeFrom (cache[key]);
    return remembered.hasProperty (key) ? juce::jmax (saved, timeFrom (remembered[key])) : saved;
}
} // namespace

Service::Service()
{
    loadCache();
}

Service::~Service()
{
    stopTimer();

    // The fetch runs down on its own thread: closing an editor never waits for the network.
    if (fetcher != nullptr)
        fetcher->abandon();

    fetcher.reset();
    cancelPendingUpdate();
}

void Service::loadCache()
{
    adoptCache (readCache());
    adoptCache (unsavedCacheOf (updatesFolder()));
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
    const auto remembered = unsavedCacheOf (updatesFolder());
    adoptCache (cache);
    adoptCache (remembered);

    if (busy)
        return;

    if (!isTrue (readState().getProperty ("enabled", true)))
        return;

    const auto now = clock();

    if (now - latest (cache, remembered, "fetchedAt") < kRefetchAfterMs)
        return;

    if (now - latest (cache, remembered, "attemptedAt") < kRetryAfterMs)
        return;

    busy = true;
    fetcher = Fetcher::start (*this, now, clock);

    if (fetcher == nullptr)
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
    auto finished = fetcher != nullptr ? fetcher->takeResult() : std::nullopt;

    if (!finished)
        return;

    {
        const juce::ScopedLock sl (lock);
        lastError = finished->error;

        // The fetcher hands over a feed only when it was read whole; a problem saving it to the
        // cache is reported, but does not make the feed any less true.
        if (isValidFeed (finished->feed))
        {
            feed = finished->feed;
            feedFetchedAt = finished->finishedAt;
        }
    }

    rememberWhatWasNotSaved (*finished);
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
} // namespace brupdate

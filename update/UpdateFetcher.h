#pragma once

#include "BrindleUpdate.h"

#include <optional>

namespace brupdate
{
// The feed address: BRINDLE_UPDATE_FEED when it is an acceptable address or, for tests, plain
// HTTP to this machine; else the maker's feed.
juce::String feedAddress();

// Where a redirect's Location points, resolved against the address that answered.
juce::String redirectTarget (const juce::String& from, const juce::String& location);

// Fetch threads of this process that have not ended yet, including those whose service has gone.
int runningFetches();

// One download of the feed on a low-priority thread of its own, which shares this object with the
// service that started it. The service may go first: the fetch then runs down on its own, writes
// nothing more and hands nothing over, so closing an editor never waits for the network.
class Service::Fetcher
{
public:
    struct Result
    {
        juce::var feed; // void unless a feed was read whole and may be shown
        juce::String error;
        juce::File cache;
        juce::int64 attemptedAt = 0;
        juce::int64 finishedAt = 0;
        bool attemptSaved = false;
        bool feedSaved = false;
    };

    // Starts a fetch, recorded as attempted at `attemptedAt`; null when no thread could be started.
    static std::shared_ptr<Fetcher> start (Service& service, juce::int64 attempted,
                                           std::function<juce::int64()> wallClock);

    // The service is ending: the transfer is cancelled and the service is never touched again.
    void abandon();

    // The transfer took too long: it is cancelled, and the fetch reports that.
    void giveUp();

    // The finished fetch's result, once it has been handed over (message thread).
    std::optional<Result> takeResult();

private:
    Fetcher (Service& service, juce::int64 attempted, std::function<juce::int64()> wallClock);

    void run();
    void handOver (Result finished);
    juce::String download (juce::MemoryBlock& body);
    std::unique_ptr<juce::WebInputStream> open (const juce::String& url);
    void release (std::unique_ptr<juce::WebInputStream>& stream);
    juce::String readBody (juce::WebInputStream& stream, juce::MemoryBlock& body);
    juce::String interrupted() const;
    bool stopping() const noexcept { return abandoned || timedOut; }

    // Taken on the message thread: the environment and the clock's owner are not read from this thread.
    const juce::String address;
    const juce::File cache;
    const juce::int64 attemptedAt;
    const std::function<juce::int64()> now;

    std::atomic<bool> abandoned{false};
    std::atomic<bool> timedOut{false};

    juce::CriticalSection lock; // guards the three below
    Service* owner;
    juce::WebInputStream* currentStream = nullptr;
    std::optional<Result> result;

    JUCE_DECLARE_NON_COPYABLE (Fetcher)
};
} // namespace brupdate

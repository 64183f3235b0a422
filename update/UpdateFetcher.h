#pragma once

#include "BrindleUpdate.h"

namespace brupdate
{
// The feed address: BRINDLE_UPDATE_FEED when it is an acceptable address, else the maker's feed.
juce::String feedAddress();

// Where a redirect's Location points, resolved against the address that answered.
juce::String redirectTarget (const juce::String& from, const juce::String& location);

// Downloads the feed on its own low-priority thread, rewrites the cache and hands the result to the service.
class Service::Fetcher : public juce::Thread
{
public:
    Fetcher (Service& owner, std::function<juce::int64()> clock);
    ~Fetcher() override;

    void run() override;

    // Abandons the transfer because it took too long; the thread then reports that and ends.
    void giveUp();

private:
    juce::String download (juce::MemoryBlock& body);
    std::unique_ptr<juce::WebInputStream> open (const juce::String& url);
    void release (std::unique_ptr<juce::WebInputStream>& stream);
    juce::String readBody (juce::WebInputStream& stream, juce::MemoryBlock& body);
    juce::String interrupted() const;

    Service* service;
    const std::function<juce::int64()> now;
    std::atomic<bool> timedOut{false};
    juce::CriticalSection streamLock;
    juce::WebInputStream* currentStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fetcher)
};
} // namespace brupdate

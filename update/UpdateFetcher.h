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
    explicit Fetcher (Service& owner);
    ~Fetcher() override;

    void run() override;

private:
    juce::String download (juce::MemoryBlock& body);
    std::unique_ptr<juce::WebInputStream> open (const juce::String& url);
    void release (std::unique_ptr<juce::WebInputStream>& stream);
    juce::String readBody (juce::WebInputStream& stream, juce::MemoryBlock& body);
    void writeCache (const juce::var& document, bool succeeded, juce::int64 now);

    Service* service;
    juce::CriticalSection streamLock;
    juce::WebInputStream* currentStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fetcher)
};
} // namespace brupdate

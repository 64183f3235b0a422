#pragma once

#include <juce_core/juce_core.h>

#include <map>

// A small HTTP/1.1 server on 127.0.0.1 at a free port, answering each path with a chosen reply.
// It serves one connection at a time and stops on its own after a bounded lifetime.
class LoopbackServer : private juce::Thread
{
public:
    struct Reply
    {
        int status = 200;
        juce::MemoryBlock body;
        juce::StringPairArray headers;
        int delayBeforeHeadersMs = 0;
        int delayInsideBodyMs = 0; // sends half the body, waits, then the rest
        int dripEveryMs = 0;       // sends the body one byte at a time, this far apart
    };

    static Reply text (int status, const juce::String& body);
    static Reply redirect (int status, const juce::String& location);

    LoopbackServer();
    ~LoopbackServer() override;

    bool isListening() const noexcept { return port > 0; }
    juce::String url (const juce::String& path) const;

    void route (const juce::String& path, const Reply& reply);
    int requestsFor (const juce::String& path) const;
    juce::StringArray lastRequestHeaders() const;

private:
    void run() override;
    void serve (juce::StreamingSocket& client);
    juce::String readRequest (juce::StreamingSocket& client);
    bool pause (int milliseconds);

    static constexpr int kLifetimeMs = 120000;

    juce::StreamingSocket listener;
    int port = 0;
    juce::uint32 startedAt = juce::Time::getMillisecondCounter();
    mutable juce::CriticalSection lock;
    std::map<juce::String, Reply> replies;
    std::map<juce::String, int> requests;
    juce::StringArray headersOfLastRequest;
};

// A loopback port on which nothing listens, for "could not connect".
int closedLoopbackPort();

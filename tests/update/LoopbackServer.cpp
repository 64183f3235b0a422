#include "LoopbackServer.h"

namespace
{
bool sendAll (juce::StreamingSocket& socket, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto written = socket.write (bytes, (int)juce::jmin (size, (size_t)65536));

        if (written <= 0)
            return false;

        bytes += written;
        size -= (size_t)written;
    }

    return true;
}
} // namespace

LoopbackServer::Reply LoopbackServer::text (int status, const juce::String& body)
{
    Reply reply;
    reply.status = status;
    reply.body.append (body.toRawUTF8(), body.getNumBytesAsUTF8());
    return reply;
}

LoopbackServer::Reply LoopbackServer::redirect (int status, const juce::String& location)
{
    auto reply = text (status, "moved");
    reply.headers.set ("Location", location);
    return reply;
}

LoopbackServer::LoopbackServer() : juce::Thread ("loopback feed server")
{
    if (listener.createListener (0, "127.0.0.1"))
    {
        port = listener.getBoundPort();
        startThread();
    }
}

LoopbackServer::~LoopbackServer()
{
    signalThreadShouldExit();
    stopThread (5000);
    listener.close();
}

juce::String LoopbackServer::url (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + path;
}

void LoopbackServer::route (const juce::String& path, const Reply& reply)
{
    // Copied by construction: JUCE's MemoryBlock assignment hands memcpy a null pointer for an empty body.
    const juce::ScopedLock sl (lock);
    replies.erase (path);
    replies.emplace (path, reply);
}

int LoopbackServer::requestsFor (const juce::String& path) const
{
    const juce::ScopedLock sl (lock);
    const auto found = requests.find (path);
    return found == requests.end() ? 0 : found->second;
}

juce::StringArray LoopbackServer::lastRequestHeaders() const
{
    const juce::ScopedLock sl (lock);
    return headersOfLastRequest;
}

void LoopbackServer::run()
{
    while (!threadShouldExit() && juce::Time::getMillisecondCounter() - startedAt < (juce::uint32)kLifetimeMs)
    {
        if (listener.waitUntilReady (true, 50) != 1)
            continue;

        if (std::unique_ptr<juce::StreamingSocket> client{listener.waitForNextConnection()})
            serve (*client);
    }
}

bool LoopbackServer::pause (int milliseconds)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;

    while (juce::Time::getMillisecondCounter() < until)
    {
        if (threadShouldExit())
            return false;

        juce::Thread::sleep (10);
    }

    return true;
}

juce::String LoopbackServer::readRequest (juce::StreamingSocket& client)
{
    juce::MemoryBlock received;
    char buffer[1024];

    while (!received.toString().contains ("\r\n\r\n") && received.getSize() < 65536)
    {
        if (threadShouldExit() || client.waitUntilReady (true, 2000) != 1)
            return {};

        const auto n = client.read (buffer, (int)sizeof (buffer), false);

        if (n <= 0)
            return {};

        received.append (buffer, (size_t)n);
    }

    return received.toString();
}

void LoopbackServer::serve (juce::StreamingSocket& client)
{
    auto lines = juce::StringArray::fromLines (readRequest (client));

    if (lines.isEmpty())
        return;

    const auto path = lines[0].fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
    const auto reply = [&]
    {
        const juce::ScopedLock sl (lock);
        ++requests[path];
        lines.remove (0);
        lines.removeEmptyStrings();
        headersOfLastRequest = lines;
        const auto found = replies.find (path);
        return found != replies.end() ? found->second : text (404, "not here");
    }();

    if (!pause (reply.delayBeforeHeadersMs))
        return;

    juce::String head;
    head << "HTTP/1.1 " << reply.status << " Test\r\n"
         << "Content-Type: application/json\r\n"
         << "Content-Length: " << (juce::int64)reply.body.getSize() << "\r\n"
         << "Connection: close\r\n";

    for (const auto& key : reply.headers.getAllKeys())
        head << key << ": " << reply.headers[key] << "\r\n";

    head << "\r\n";

    if (!sendAll (client, head.toRawUTF8(), head.getNumBytesAsUTF8()))
        return;

    if (reply.dripEveryMs > 0)
    {
        for (size_t i = 0; i < reply.body.getSize(); ++i)
            if (!sendAll (client, static_cast<const char*> (reply.body.getData()) + i, 1) || !pause (reply.dripEveryMs))
                return;

        return;
    }

    const auto half = reply.delayInsideBodyMs > 0 ? reply.body.getSize() / 2 : reply.body.getSize();

    if (!sendAll (client, reply.body.getData(), half) || !pause (reply.delayInsideBodyMs))
        return;

    sendAll (client, static_cast<const char*> (reply.body.getData()) + half, reply.body.getSize() - half);
}

int closedLoopbackPort()
{
    juce::StreamingSocket probe;

    if (!probe.createListener (0, "127.0.0.1"))
        return 1;

    const auto port = probe.getBoundPort();
    probe.close();
    return port;
}

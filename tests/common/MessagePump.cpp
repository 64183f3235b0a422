#include "MessagePump.h"

#include <juce_events/juce_events.h>

namespace juce::detail
{
// JUCE's own entry into the Linux message queue; the plug-in wrapper drives the loop the same way.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= until)
            return false;

        if (!juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }

    return true;
}

void pumpMessagesFor (int milliseconds)
{
    pumpMessagesUntil ([] { return false; }, milliseconds);
}

void drainPendingMessages()
{
    for (int i = 0; i < 10000 && juce::detail::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

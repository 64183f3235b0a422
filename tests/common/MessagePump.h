#pragma once

#include <functional>

// Tests run on the message thread without an event loop of their own; these drive JUCE's queue
// by hand so that asynchronous updates, timers and posted calls happen while a test waits.

// Runs queued messages until the condition holds or time runs out; false on time-out.
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 10000);

// Runs queued messages for a fixed time.
void pumpMessagesFor (int milliseconds);

// Handles whatever is queued right now, and what that queues in turn, without waiting for more.
void drainPendingMessages();

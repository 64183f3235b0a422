#pragma once

#include <juce_core/juce_core.h>

// The per-user files shared by every plug-in of the maker on this machine, and the lock around them.
namespace brupdate
{
inline constexpr juce::int64 kMaxStateFileBytes = 2097152;

juce::File updatesFolder();
juce::File stateFile();
juce::File cacheFile();

juce::InterProcessLock& fileLock();

// Callers hold fileLock(). Absent, oversized, unreadable or malformed files read as void.
juce::var readJsonFile (const juce::File& file);
void writeJsonFile (const juce::File& file, const juce::var& document);

// The content of "state.json" as an object (a new empty one when there is none).
juce::var readState();

void recordSkip (const juce::String& productId, const juce::String& version);
} // namespace brupdate

#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The per-user files shared by every plug-in of the maker on this machine, and the lock around them.
namespace brupdate
{
inline constexpr juce::int64 kMaxStateFileBytes = 2097152;

// Holders only rewrite a small file, so a longer wait means something is stuck. Only the fetch
// thread waits at all: the message thread tries once.
inline constexpr int kFilesLockWaitMs = 2000;

inline constexpr const char* kFilesBusy = "The update files are in use elsewhere; nothing was saved.";
inline constexpr const char* kFilesNotSaved = "The update files could not be saved.";

juce::File updatesFolder();
juce::File stateFile();
juce::File cacheFile();

// The lock around the files' read-modify-writes, shared by every process of this user: a lock
// file inside the updates folder. Reads need none, since the files are only ever replaced whole.
class ScopedFilesLock
{
public:
    // Waits up to timeoutMs for another holder to let go; 0 tries once.
    explicit ScopedFilesLock (const juce::File& folder, int timeoutMs = 0);
    explicit ScopedFilesLock (int timeoutMs = 0) : ScopedFilesLock (updatesFolder(), timeoutMs) {}
    ~ScopedFilesLock();

    bool isHeld() const noexcept { return outcome == Outcome::held; }

    // Someone else holds it, as opposed to a folder where no lock file can be made.
    bool isBusy() const noexcept { return outcome == Outcome::busy; }

private:
    enum class Outcome
    {
        held,
        busy,
        unavailable
    };

    Outcome outcome = Outcome::unavailable;
#if !JUCE_WINDOWS
    int descriptor = -1;
#endif

    JUCE_DECLARE_NON_COPYABLE (ScopedFilesLock)
};

enum class WriteResult
{
    written,
    wouldNotReadBack, // too large or too deep for readJsonFile: nothing was written
    failed            // the disk refused it: the previous file is untouched
};

// Absent, oversized, unreadable or malformed files, and anything but a regular file, read as void.
juce::var readJsonFile (const juce::File& file);

// Replaces the file as a whole or not at all (replaceRegularFile); callers hold the lock.
WriteResult writeJsonFile (const juce::File& file, const juce::var& document);

// The content of "state.json" as an object (a new empty one when there is none).
juce::var readState();

struct Rewrite
{
    juce::String problem;          // empty when the file was rewritten
    bool wouldNotReadBack = false; // the change made the file too large or too deep to read again
};

// Read-modify-write of one file under the lock of its folder, waiting for it at most lockWaitMs:
// the change edits the file's object (a new empty one when the file is absent or unreadable);
// keys it does not touch are carried over.
Rewrite rewriteJsonFile (const juce::File& file, int lockWaitMs,
                         const std::function<void (juce::DynamicObject&)>& change);

// Returns what went wrong, or an empty text when the skip was saved. It runs on the message
// thread, so it never waits for the lock: a skip that finds it taken is reported busy.
juce::String recordSkip (const juce::String& productId, const juce::String& version);
} // namespace brupdate

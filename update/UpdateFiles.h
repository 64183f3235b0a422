#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The per-user files shared by every plug-in of the maker on this machine, and the lock around them.
namespace brupdate
{
inline constexpr juce::int64 kMaxStateFileBytes = 2097152;

// Holders only read or rewrite a small file, so a longer wait means something is stuck.
inline constexpr int kFilesLockWaitMs = 2000;

inline constexpr const char* kFilesBusy = "The update files are in use elsewhere; nothing was saved.";
inline constexpr const char* kFilesNotSaved = "The update files could not be saved.";

juce::File updatesFolder();
juce::File stateFile();
juce::File cacheFile();

// The lock around both files, shared by every process of this user: a lock file inside the
// updates folder. It waits a bounded time; isHeld() says whether it was taken.
class ScopedFilesLock
{
public:
    explicit ScopedFilesLock (int timeoutMs = kFilesLockWaitMs);
    ~ScopedFilesLock();

    bool isHeld() const noexcept { return held; }

private:
    bool held = false;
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

// Callers hold the lock. Absent, oversized, unreadable or malformed files read as void.
juce::var readJsonFile (const juce::File& file);

// Replaces the file as a whole or not at all: a temporary file beside it, every byte checked,
// then renamed over the old one.
WriteResult writeJsonFile (const juce::File& file, const juce::var& document);

// Reads a file under the lock. Files are only ever replaced whole, so a read that could not get
// the lock still sees a whole file.
juce::var readJsonFileLocked (const juce::File& file);

// The content of "state.json" as an object (a new empty one when there is none).
juce::var readState();

struct Rewrite
{
    juce::String problem;          // empty when the file was rewritten
    bool wouldNotReadBack = false; // the change made the file too large or too deep to read again
};

// Read-modify-write of one file under the lock: the change edits the file's object (a new empty
// one when the file is absent or unreadable); keys it does not touch are carried over.
Rewrite rewriteJsonFile (const juce::File& file, const std::function<void (juce::DynamicObject&)>& change);

// Returns what went wrong, or an empty text when the skip was saved.
juce::String recordSkip (const juce::String& productId, const juce::String& version);
} // namespace brupdate

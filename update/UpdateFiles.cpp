#include "UpdateFiles.h"

#include "SafeJson.h"

#if !JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace brupdate
{
namespace
{
juce::File defaultUpdatesFolder()
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#if JUCE_MAC
    return appData.getChildFile ("Application Support/Brindle/Updates");
#else
    return appData.getChildFile ("Brindle/Updates");
#endif
}

juce::var asObject (juce::var value)
{
    return isJsonObject (value) ? value : juce::var (new juce::DynamicObject());
}

// Stream writes can come up short without the stream noticing, so the bytes are read back
// before the temporary file may replace anything.
bool replaceWithBytes (const juce::File& target, const juce::MemoryBlock& content)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (!out.openedOk() || !out.write (content.getData(), content.getSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    juce::MemoryBlock written;

    if (!temporary.getFile().loadFileAsData (written) || written != content)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

juce::File updatesFolder()
{
    const auto custom = juce::SystemStats::getEnvironmentVariable ("BRINDLE_UPDATE_DIR", {}).trim();
    const auto folder =
        custom.startsWithChar ('~') || custom.startsWithChar ('/') ? juce::File (custom) : defaultUpdatesFolder();

    if (!folder.isDirectory())
        folder.createDirectory();

    return folder;
}

juce::File stateFile()
{
    return updatesFolder().getChildFile ("state.json");
}

juce::File cacheFile()
{
    return updatesFolder().getChildFile ("feed.json");
}

#if JUCE_WINDOWS
// Named mutexes on Windows already belong to the user's session.
static juce::InterProcessLock& windowsFilesLock()
{
    static juce::InterProcessLock lock ("BrindleUpdatesState");
    return lock;
}

ScopedFilesLock::ScopedFilesLock (int timeoutMs) : held (windowsFilesLock().enter (timeoutMs)) {}

ScopedFilesLock::~ScopedFilesLock()
{
    if (held)
        windowsFilesLock().exit();
}
#else
// flock() belongs to the open file, so two threads of one process exclude each other as two
// processes do. The file lives in the user's own folder, so no other user can hold or replace it.
ScopedFilesLock::ScopedFilesLock (int timeoutMs)
{
    const auto path = updatesFolder().getChildFile (".lock").getFullPathName();
    descriptor = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (descriptor < 0)
        return;

    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)juce::jmax (0, timeoutMs);

    for (;;)
    {
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
        {
            held = true;
            return;
        }

        if ((errno != EWOULDBLOCK && errno != EINTR) || juce::Time::getMillisecondCounter() >= until)
            break;

        juce::Thread::sleep (5);
    }

    ::close (descriptor);
    descriptor = -1;
}

ScopedFilesLock::~ScopedFilesLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
}
#endif

juce::var readJsonFile (const juce::File& file)
{
    if (!file.existsAsFile())
        return {};

    juce::FileInputStream in (file);

    if (!in.openedOk())
        return {};

    // Reading one byte past the limit tells an oversized file apart without trusting a size taken earlier.
    juce::MemoryBlock content;
    in.readIntoMemoryBlock (content, (ssize_t)kMaxStateFileBytes + 1);

    if ((juce::int64)content.getSize() > kMaxStateFileBytes)
        return {};

    return parseSafeJson (content.getData(), content.getSize());
}

WriteResult writeJsonFile (const juce::File& file, const juce::var& document)
{
    const auto text = juce::JSON::toString (document, true);
    const juce::MemoryBlock content (text.toRawUTF8(), text.getNumBytesAsUTF8());

    // Anything written must be readable again, or every later read would count it as absent.
    if ((juce::int64)content.getSize() > kMaxStateFileBytes ||
        parseSafeJson (content.getData(), content.getSize()).isVoid())
        return WriteResult::wouldNotReadBack;

    return replaceWithBytes (file, content) ? WriteResult::written : WriteResult::failed;
}

juce::var readJsonFileLocked (const juce::File& file)
{
    const ScopedFilesLock guard;
    return readJsonFile (file);
}

juce::var readState()
{
    return asObject (readJsonFileLocked (stateFile()));
}

Rewrite rewriteJsonFile (const juce::File& file, const std::function<void (juce::DynamicObject&)>& change)
{
    const ScopedFilesLock guard;

    if (!guard.isHeld())
        return {kFilesBusy};

    auto document = asObject (readJsonFile (file));
    change (*document.getDynamicObject());
    const auto result = writeJsonFile (file, document);

    if (result == WriteResult::written)
        return {};

    return {kFilesNotSaved, result == WriteResult::wouldNotReadBack};
}

juce::String recordSkip (const juce::String& productId, const juce::String& version)
{
    if (productId.isEmpty())
        return {};

    return rewriteJsonFile (stateFile(),
                            [&] (juce::DynamicObject& state)
                            {
                                auto skipped = state.getProperty ("skipped");

                                if (!isJsonObject (skipped))
                                {
                                    skipped = juce::var (new juce::DynamicObject());
                                    state.setProperty ("skipped", skipped);
                                }

                                skipped.getDynamicObject()->setProperty (productId, version);
                            })
        .problem;
}
} // namespace brupdate

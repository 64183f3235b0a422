#include "UpdateFiles.h"

#include "RegularFile.h"
#include "SafeJson.h"

#if !JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

ScopedFilesLock::ScopedFilesLock (const juce::File&, int timeoutMs)
    : outcome (windowsFilesLock().enter (timeoutMs) ? Outcome::held : Outcome::busy)
{
}

ScopedFilesLock::~ScopedFilesLock()
{
    if (isHeld())
        windowsFilesLock().exit();
}
#else
// flock() belongs to the open file, so two threads of one process exclude each other as two
// processes do. The file lives in the user's own folder, so no other user can hold or replace it;
// whatever else sits at its name (a pipe, a link) is refused without waiting.
ScopedFilesLock::ScopedFilesLock (const juce::File& folder, int timeoutMs)
{
    const auto path = folder.getChildFile (".lock").getFullPathName();
    descriptor = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);

    struct stat info;

    if (descriptor >= 0 && (::fstat (descriptor, &info) != 0 || !S_ISREG (info.st_mode)))
    {
        ::close (descriptor);
        descriptor = -1;
    }

    if (descriptor < 0)
        return;

    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)juce::jmax (0, timeoutMs);

    for (;;)
    {
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
        {
            outcome = Outcome::held;
            return;
        }

        const auto error = errno;

        if (error != EWOULDBLOCK && error != EINTR)
            break;

        if (juce::Time::getMillisecondCounter() >= until)
        {
            outcome = Outcome::busy;
            break;
        }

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
    juce::MemoryBlock content;

    if (!readRegularFile (file, kMaxStateFileBytes, content))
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

    return replaceRegularFile (file, content) ? WriteResult::written : WriteResult::failed;
}

juce::var readState()
{
    return asObject (readJsonFile (stateFile()));
}

Rewrite rewriteJsonFile (const juce::File& file, int lockWaitMs,
                         const std::function<void (juce::DynamicObject&)>& change)
{
    const ScopedFilesLock guard (file.getParentDirectory(), lockWaitMs);

    // A lock file that cannot be made means a folder that cannot be written: a write failure.
    if (!guard.isHeld())
        return {guard.isBusy() ? kFilesBusy : kFilesNotSaved};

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

    return rewriteJsonFile (stateFile(), 0,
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

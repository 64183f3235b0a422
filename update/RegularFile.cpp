#include "RegularFile.h"

#if !JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brupdate
{
#if JUCE_WINDOWS
// No pipe or device can sit at a path in a Windows folder; links are still refused.
bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& content)
{
    if (!file.existsAsFile() || file.isSymbolicLink())
        return false;

    juce::FileInputStream in (file);

    if (!in.openedOk())
        return false;

    content.reset();
    in.readIntoMemoryBlock (content, (ssize_t)maxBytes + 1);
    return (juce::int64)content.getSize() <= maxBytes;
}

bool replaceRegularFile (const juce::File& file, const juce::MemoryBlock& content)
{
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        // flush() asks Windows to write the file through to the disk.
        if (!out.openedOk() || !out.write (content.getData(), content.getSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    juce::MemoryBlock written;

    if (!readRegularFile (temporary.getFile(), (juce::int64)content.getSize(), written) || written != content)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
#else
namespace
{
bool readAll (int descriptor, juce::int64 maxBytes, juce::MemoryBlock& content)
{
    // One byte past the limit tells an oversized file apart without trusting its size from fstat.
    content.setSize ((size_t)maxBytes + 1);
    size_t total = 0;

    while (total < content.getSize())
    {
        const auto got = ::read (descriptor, static_cast<char*> (content.getData()) + total, content.getSize() - total);

        if (got == 0)
            break;

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        total += (size_t)got;
    }

    content.setSize (total);
    return (juce::int64)total <= maxBytes;
}

bool writeAll (int descriptor, const juce::MemoryBlock& content)
{
    size_t total = 0;

    while (total < content.getSize())
    {
        const auto put =
            ::write (descriptor, static_cast<const char*> (content.getData()) + total, content.getSize() - total);

        if (put < 0 && errno == EINTR)
            continue;

        if (put <= 0)
            return false;

        total += (size_t)put;
    }

    return true;
}

bool writeDurably (const juce::File& file, const juce::MemoryBlock& content)
{
    // O_EXCL: the name was free a moment ago; anything that appeared there since is not ours to write into.
    const auto descriptor =
        ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

    if (descriptor < 0)
        return false;

    const auto written = writeAll (descriptor, content) && ::fsync (descriptor) == 0;
    return ::close (descriptor) == 0 && written;
}

// A rename is an entry in the folder; without this it may still be lost with the power.
void flushFolder (const juce::File& folder)
{
    const auto descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (descriptor < 0)
        return;

    ::fsync (descriptor);
    ::close (descriptor);
}
} // namespace

bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& content)
{
    // O_NONBLOCK makes opening a pipe return at once instead of waiting for a writer; a regular
    // file ignores it.
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);

    if (descriptor < 0)
        return false;

    struct stat info;
    const auto ok = ::fstat (descriptor, &info) == 0 && S_ISREG (info.st_mode) && info.st_size <= maxBytes &&
                    readAll (descriptor, maxBytes, content);

    ::close (descriptor);
    return ok;
}

bool replaceRegularFile (const juce::File& file, const juce::MemoryBlock& content)
{
    // Only its name is used; it deletes whatever is left of the new file on the way out.
    const juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    const auto& fresh = temporary.getFile();
    juce::MemoryBlock written;

    // Writes can come up short without the descriptor noticing, so the bytes are read back
    // before the new file may replace anything.
    if (!writeDurably (fresh, content) || !readRegularFile (fresh, (juce::int64)content.getSize(), written) ||
        written != content)
        return false;

    if (::rename (fresh.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        return false;

    flushFolder (file.getParentDirectory());
    return true;
}
#endif
} // namespace brupdate

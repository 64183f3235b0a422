/*
 * Keeps user presets as files in one folder, each file named after a checked preset name plus the
 * extension. Reading goes through isInside, readRegularFile and the saved state's own XML reader,
 * and list uses that same read to mark each entry readable. Writing goes through fileFor, which
 * refuses unsafe names, and then a hidden temporary file that is renamed over the target. rename
 * saves under the new name before deleting the old file, so a failed save leaves the old preset in
 * place. The folder path, fixed at construction, is the only state.
 */
#include "UserPresetFolder.h"

#include "PresetMark.h"
#include "SavedState.h"

#include <algorithm>
#include <cstring>
#include <optional>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
// Only a direct child counts, so read refuses a file in a subfolder of the folder.
bool isInside (const juce::File& file, const juce::File& folder)
{
    return file.getParentDirectory() == folder;
}

// The file's bytes when it is a regular file of at most `limit` bytes, read without following a
// link at the last step and without blocking on a pipe or device; otherwise nothing.
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t limit)
{
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, and
    // O_NONBLOCK keeps a pipe or device from stalling it; the fstat below then turns away anything
    // that is not a regular file.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);

    if (fd < 0)
        return std::nullopt;

    struct stat info
    {
    };
    std::optional<juce::MemoryBlock> bytes;

    // The type and size are taken from the descriptor already open, so the file checked is the
    // file read.
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && (size_t)info.st_size <= limit)
    {
        juce::MemoryBlock block ((size_t)info.st_size);
        size_t done = 0;

        while (done < block.getSize())
        {
            const auto n = ::read (fd, static_cast<char*> (block.getData()) + done, block.getSize() - done);

            // A read error, or a file that shrank after fstat, stops the loop short; the block
            // then counts as incomplete and nothing is returned.
            if (n <= 0)
                break;

            done += (size_t)n;
        }

        if (done == block.getSize())
            bytes = std::move (block);
    }

    ::close (fd);
    return bytes;
#else
    // Here the checks go by path and the file is then loaded by name, so the size is checked a
    // second time after loading.
    if (file.isSymbolicLink() || !file.existsAsFile() || file.getSize() > (juce::int64)limit)
        return std::nullopt;

    juce::MemoryBlock block;

    if (!file.loadFileAsData (block) || block.getSize() > limit)
        return std::nullopt;

    return block;
#endif
}

// Drops as many characters as the extension has: "Warm.veltopreset" gives "Warm".
juce::String nameOf (const juce::File& file)
{
    return file.getFileName().dropLastCharacters ((int)std::strlen (UserPresetFolder::extension));
}
} // namespace

UserPresetFolder::UserPresetFolder (juce::File location) : folder (std::move (location)) {}

juce::File UserPresetFolder::defaultLocation()
{
#if JUCE_LINUX || JUCE_BSD
    // The XDG rules: a relative XDG_DATA_HOME is to be ignored.
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // An unset XDG_DATA_HOME reads as an empty string, which is not absolute, so it falls back to
    // ~/.local/share exactly as a relative one does.
    const auto base =
        juce::File::isAbsolutePath (dataHome)
            ? juce::File (dataHome)
            : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("Brindle/Velto/Presets");
#else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Brindle/Velto/Presets");
#endif
}

juce::String UserPresetFolder::cleanName (const juce::String& typed)
{
    juce::String name;

    // Keeps each character from space upward except DEL and these nine, so "a/b:c" followed by a
    // tab becomes "abc".
    for (auto c : typed)
        if (c >= 0x20 && c != 0x7f && !juce::String ("/\\:*?\"<>|").containsChar (c))
            name += juce::String::charToString (c);

    // Dots and spaces at either end go, so " ..hidden. " becomes "hidden" and no name starts with
    // a dot; the cut can leave a space at the end, hence the second trim.
    name = name.trim().trimCharactersAtStart (". ").trimCharactersAtEnd (". ");
    return name.substring (0, veltostate::maxPresetNameLength).trim();
}

juce::File UserPresetFolder::fileFor (const juce::String& name) const
{
    // An unsafe name yields the invalid File, which save, rename and remove each test for.
    if (!veltostate::isSafePresetName (name))
        return {};

    return folder.getChildFile (name + extension);
}

std::vector<UserPresetFolder::Entry> UserPresetFolder::list() const
{
    std::vector<Entry> entries;

    // A missing folder, or a file where the folder should be, lists as empty.
    if (!folder.isDirectory())
        return entries;

    // A few hundred presets at most; a folder stuffed with more stops being listed there.
    constexpr size_t kMaxEntries = 1000;

    // Directories are visited too and skipped below; names failing isSafePresetName are skipped as
    // well, so list only offers names fileFor accepts.
    for (const auto& item : juce::RangedDirectoryIterator (folder, false, juce::String ("*") + extension,
                                                           juce::File::findFilesAndDirectories))
    {
        const auto file = item.getFile();
        const auto name = nameOf (file);

        if (!veltostate::isSafePresetName (name) || item.isDirectory())
            continue;

        // Each entry costs a full read and parse, so readable reflects the file as it stood at
        // listing time.
        entries.push_back ({name, file, read (file) != nullptr});

        if (entries.size() == kMaxEntries)
            break;
    }

    // compareNatural orders embedded numbers by value, so "Pad 2" comes before "Pad 10".
    std::sort (entries.begin(), entries.end(),
               [] (const Entry& a, const Entry& b) { return a.name.compareNatural (b.name) < 0; });
    return entries;
}

std::unique_ptr<juce::XmlElement> UserPresetFolder::read (const juce::File& file) const
{
    if (!isInside (file, folder))
        return {};

    // The cap is the saved state's own, so a file larger than any saved state is never loaded.
    const auto bytes = readRegularFile (file, (size_t)veltostate::maxStateBytes);

    if (!bytes.has_value())
        return {};

    auto xml = veltostate::readStateXml (bytes->getData(), (int)bytes->getSize());

    // Only a root named PARAMS counts, the same test isPluginState makes on the settings file's
    // plug-in state.
    if (xml == nullptr || !xml->hasTagName ("PARAMS"))
        return {};

    return xml;
}

UserPresetFolder::Result UserPresetFolder::save (const juce::String& name, const juce::MemoryBlock& state,
                                                 bool overwrite) const
{
    const auto file = fileFor (name);

    if (file == juce::File())
        return Result::badName;

    // A dangling link does not exist, yet it still holds the name, so it is checked for too.
    if (!overwrite && (file.exists() || file.isSymbolicLink()))
        return Result::exists;

    // Succeeds when the folder already exists.
    if (!folder.createDirectory())
        return Result::failed;

    // Written beside the target and renamed over it only when every byte landed.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    // A failed write leaves the target untouched; the temporary file is deleted once `temporary`
    // goes out of scope.
    if (!temporary.getFile().replaceWithData (state.getData(), state.getSize()))
        return Result::failed;

    return temporary.overwriteTargetFileWithTemporary() ? Result::done : Result::failed;
}

UserPresetFolder::Result UserPresetFolder::rename (const juce::String& from, const juce::String& to,
                                                   const juce::MemoryBlock& renamedState, bool overwrite) const
{
    const auto old = fileFor (from);

    // The old name must be safe and name an existing file; otherwise nothing is written.
    if (old == juce::File() || !old.existsAsFile())
        return Result::failed;

    // The same name leaves the file as it is, and renamedState is not written.
    if (from == to)
        return Result::done;

    // The new file is written before the old one is deleted, so the preset is never lost; if the
    // delete fails, both files remain and the result is failed.
    const auto saved = save (to, renamedState, overwrite);

    if (saved != Result::done)
        return saved;

    return old.deleteFile() ? Result::done : Result::failed;
}

UserPresetFolder::Result UserPresetFolder::remove (const juce::String& name) const
{
    const auto file = fileFor (name);

    // A dangling link at the name counts as present, so it can still be removed.
    if (file == juce::File() || !(file.existsAsFile() || file.isSymbolicLink()))
        return Result::failed;

    return file.deleteFile() ? Result::done : Result::failed;
}

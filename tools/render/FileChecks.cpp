#include "FileChecks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// root may write anything, so for root a file is read-only when no one has the write permission.
bool userMayWrite (const char* path, const struct stat& info)
{
    if (geteuid() == 0)
        return (info.st_mode & 0222) != 0;
    return faccessat (AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
}

// An existing regular file at `path` (not through a link: a link is replaced, not what it leads to)
// that the render must not replace, or an empty string.
juce::String replacedFileProblem (const juce::File& output)
{
    const auto path = output.getFullPathName();
    struct stat info
    {
    };
    if (lstat (path.toRawUTF8(), &info) != 0 || !S_ISREG (info.st_mode))
        return {};

    if (!userMayWrite (path.toRawUTF8(), info))
        return "'" + path + "' is read-only; the render does not replace it";
    if (info.st_nlink > 1)
        return "'" + path + "' has " + juce::String ((juce::int64)info.st_nlink) +
               " hard links; a new file under this name would part it from the others, so the render does not "
               "replace it";
    return {};
}
} // namespace

bool isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat sa
    {
    }, sb{};
    return stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && stat (b.getFullPathName().toRawUTF8(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool isSpecialFile (const juce::File& file)
{
    struct stat info
    {
    };
    return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && !S_ISREG (info.st_mode) &&
           !S_ISDIR (info.st_mode);
}

juce::String outputTargetProblem (const juce::File& output, const std::vector<juce::File>& inputs)
{
    if (output.isDirectory())
        return "'" + output.getFullPathName() + "' is a folder; the output must be a file name";
    if (isSpecialFile (output))
        return "'" + output.getFullPathName() + "' is not a regular file; the output must be a file name";

    for (const auto& input : inputs)
        if (output == input || isSameFile (output, input))
            return "the output would overwrite the input file '" + input.getFullPathName() + "'";

    return replacedFileProblem (output);
}

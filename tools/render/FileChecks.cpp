#include "FileChecks.h"

#include <sys/stat.h>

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

    return {};
}

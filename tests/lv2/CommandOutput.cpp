/*
 * Runs a command through popen and returns all of its standard output, or an empty string when the
 * pipe cannot open.
 */
#include "CommandOutput.h"

#include <cstdio>
#include <memory>

std::string commandOutput (const std::string& command)
{
    std::string text;
    std::unique_ptr<FILE, int (*) (FILE*)> pipe (popen (command.c_str(), "r"), pclose);

    if (pipe == nullptr)
        return text;

    char chunk[4096];

    while (const auto n = fread (chunk, 1, sizeof (chunk), pipe.get()))
        text.append (chunk, n);

    return text;
}

#include "OpenLink.h"

#include "BrindleUpdate.h"

#if JUCE_LINUX || JUCE_BSD
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <vector>

extern char** environ;
#endif

namespace brupdate
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
// Openers started by earlier clicks, collected at the next click so none lingers as a zombie.
std::vector<pid_t>& startedOpeners()
{
    static std::vector<pid_t> pids;
    return pids;
}

void collectFinishedOpeners()
{
    auto& pids = startedOpeners();
    pids.erase (
        std::remove_if (pids.begin(), pids.end(), [] (pid_t pid) { return ::waitpid (pid, nullptr, WNOHANG) != 0; }),
        pids.end());
}

// JUCE's own launcher runs "sh -c" over the link; this one starts xdg-open directly, detached from
// the host's session and terminal, and without any of the host's open files.
bool startOpener (const char* link)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__)
#if __GLIBC_PREREQ(2, 34)
    posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);
#endif
#endif

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
#ifdef POSIX_SPAWN_SETSID
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID);
#endif

    char opener[] = "xdg-open";
    char* arguments[] = {opener, const_cast<char*> (link), nullptr};
    pid_t pid = 0;
    const auto failed = posix_spawnp (&pid, opener, &actions, &attributes, arguments, environ);

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);

    if (failed != 0)
        return false;

    startedOpeners().push_back (pid);
    return true;
}
} // namespace

bool openInBrowser (const juce::String& url)
{
    if (!acceptableUrl (url))
        return false;

    collectFinishedOpeners();
    return startOpener (url.toRawUTF8());
}

bool openFolder (const juce::File& folder)
{
    // An absolute path: the opener cannot take it for an option.
    if (!folder.isDirectory() || !juce::File::isAbsolutePath (folder.getFullPathName()))
        return false;

    collectFinishedOpeners();
    return startOpener (folder.getFullPathName().toRawUTF8());
}
#else
bool openInBrowser (const juce::String& url)
{
    return acceptableUrl (url) && juce::URL (url).launchInDefaultBrowser();
}

bool openFolder (const juce::File& folder)
{
    return folder.isDirectory() && folder.startAsProcess();
}
#endif
} // namespace brupdate

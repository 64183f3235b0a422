#include "ToolRun.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

// stdout and stderr go to files rather than pipes, so a chatty tool never blocks on a full pipe.
ToolRun runTool (const juce::String& executable, const juce::StringArray& args, int timeoutMs)
{
    const juce::TemporaryFile outFile ("out"), errFile ("err");

    std::vector<std::string> words{executable.toStdString()};
    for (const auto& arg : args)
        words.push_back (arg.toStdString());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, outFile.getFile().getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen (&actions, 2, errFile.getFile().getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    if (spawned != 0)
        return {};

    int status = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (waitpid (pid, &status, WNOHANG) == 0)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            return {-1, outFile.getFile().loadFileAsString(), errFile.getFile().loadFileAsString()};
        }
        juce::Thread::sleep (5);
    }

    return {WIFEXITED (status) ? WEXITSTATUS (status) : -1, outFile.getFile().loadFileAsString(),
            errFile.getFile().loadFileAsString()};
}

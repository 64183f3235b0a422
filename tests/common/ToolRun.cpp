#include "ToolRun.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace
{
// The test's own environment with the launch's variables set over it.
std::vector<std::string> environmentFor (const ToolLaunch& launch)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string variable (*entry);
        const auto name = juce::String (variable.substr (0, variable.find ('=')));
        if (!launch.environment.getAllKeys().contains (name))
            variables.push_back (variable);
    }
    for (const auto& name : launch.environment.getAllKeys())
        variables.push_back ((name + "=" + launch.environment[name]).toStdString());
    return variables;
}

std::vector<char*> pointersTo (std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (auto& word : words)
        pointers.push_back (word.data());
    pointers.push_back (nullptr);
    return pointers;
}
} // namespace

ToolRun runTool (const juce::String& executable, const juce::StringArray& args, int timeoutMs)
{
    return runTool (executable, args, ToolLaunch{}, timeoutMs);
}

// stdout and stderr go to files rather than pipes, so a chatty tool never blocks on a full pipe.
ToolRun runTool (const juce::String& executable, const juce::StringArray& args, const ToolLaunch& launch, int timeoutMs)
{
    const juce::TemporaryFile outFile ("out"), errFile ("err");

    std::vector<std::string> words{executable.toStdString()};
    for (const auto& arg : args)
        words.push_back (arg.toStdString());
    auto argv = pointersTo (words);
    auto variables = environmentFor (launch);
    auto envp = pointersTo (variables);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, outFile.getFile().getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen (&actions, 2, errFile.getFile().getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    if (spawned != 0)
        return {};

    if (launch.whileRunning)
        launch.whileRunning ((int)pid);

    int status = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (waitpid (pid, &status, WNOHANG) == 0)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            return {-1, 0, outFile.getFile().loadFileAsString(), errFile.getFile().loadFileAsString()};
        }
        juce::Thread::sleep (5);
    }

    return {WIFEXITED (status) ? WEXITSTATUS (status) : -1, WIFSIGNALED (status) ? WTERMSIG (status) : 0,
            outFile.getFile().loadFileAsString(), errFile.getFile().loadFileAsString()};
}

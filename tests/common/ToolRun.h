#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// A command-line tool run to the end as a user runs it, with what it printed on each stream.
struct ToolRun
{
    int exitCode = -1; // -1 if it could not start, was killed or ran past the time limit
    int signal = 0;    // the signal that ended it, if one did
    juce::String out;
    juce::String err;
};

// What else a run needs: variables set in its environment (on top of the test's own), and work
// to do while it runs, such as sending it a signal, handed its process id.
struct ToolLaunch
{
    juce::StringPairArray environment;
    std::function<void (int pid)> whileRunning;
};

ToolRun runTool (const juce::String& executable, const juce::StringArray& args, int timeoutMs = 120000);
ToolRun runTool (const juce::String& executable, const juce::StringArray& args, const ToolLaunch& launch,
                 int timeoutMs = 120000);

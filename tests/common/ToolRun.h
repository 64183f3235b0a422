#pragma once

#include <juce_core/juce_core.h>

// A command-line tool run to the end as a user runs it, with what it printed on each stream.
struct ToolRun
{
    int exitCode = -1; // -1 if it could not start, was killed or ran past the time limit
    juce::String out;
    juce::String err;
};

ToolRun runTool (const juce::String& executable, const juce::StringArray& args, int timeoutMs = 120000);

#pragma once

#include "EngineBlockProcessor.h"

#include <juce_core/juce_core.h>

#include <optional>

// The command line of velto-render. Controls are percentages as the host shows them.
struct RenderOptions
{
    std::optional<juce::File> input; // none: render the built-in demo
    juce::File output;
    float wobblePercent = 25.0f;
    float wearPercent = 30.0f;
    float mixPercent = 100.0f;
    float drivePercent = 0.0f;
    int tape = 0;
    int blockSize = 512;
    bool showHelp = false;
};

struct ParsedOptions
{
    std::optional<RenderOptions> options;
    juce::String error; // one line, set when options is empty
};

// `workingDirectory` resolves relative paths and holds the default output file.
ParsedOptions parseRenderOptions (const juce::StringArray& args, const juce::File& workingDirectory);

// Percentages to engine units, scaled by 0.01 as the plug-in scales its parameters.
EngineControls engineControlsFrom (const RenderOptions& options);

juce::String renderUsage();

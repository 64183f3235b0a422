#pragma once

#include "EngineBlockProcessor.h"
#include "PluginBlockProcessor.h"
#include "shell/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// The command line of velto-render. Controls are percentages as the host shows them.
struct RenderOptions
{
    std::vector<juce::File> inputs;         // none: render the built-in demo
    juce::File output;                      // for the demo or a single input without --out-dir
    std::optional<juce::File> outputFolder; // --out-dir: one <input>-velto.wav per input in there
    float wobblePercent = veltoparam::wobble.defaultValue;
    float wearPercent = veltoparam::wear.defaultValue;
    float mixPercent = veltoparam::mix.defaultValue;
    float drivePercent = veltoparam::drive.defaultValue;
    int tape = static_cast<int> (veltoparam::tape.defaultValue);
    int blockSize = 512;
    // --align-dry and --linked-wow, the engineers' options of the plug-in's faceplate menu.
    brindle::StudioOptions studio;
    // Set by --plugin: render through a VST3 or LV2 bundle instead of the engine. An empty File
    // stands for the VST3 built with this tool.
    std::optional<juce::File> plugin;
    bool showHelp = false;
};

struct ParsedOptions
{
    std::optional<RenderOptions> options;
    juce::String error; // one line, set when options is empty
};

// `workingDirectory` resolves relative paths and holds the default output file.
ParsedOptions parseRenderOptions (const juce::StringArray& args, const juce::File& workingDirectory);

// Where the render of `input` goes.
juce::File outputFileFor (const RenderOptions& options, const juce::File& input);

// A percentage as the plug-in's parameter holds it once a host has set it.
float onParameterGrid (float percent);

// Percentages to engine units, scaled by 0.01 as the plug-in scales its parameters.
EngineControls engineControlsFrom (const RenderOptions& options);

// The same percentages as host parameter settings for the plug-in path.
PluginSettings pluginSettingsFrom (const RenderOptions& options);

juce::String renderUsage();

#pragma once

#include "Render.h"
#include "RenderOptions.h"

// A one-line progress bar on stderr, drawn only when stderr is a terminal and the input is long
// enough for the wait to matter.
class TerminalProgress
{
public:
    TerminalProgress (double inputSeconds);

    void update (juce::int64 framesDone, juce::int64 framesTotal);
    void finish();

private:
    bool enabled = false;
    int lastPercent = -1;
};

// One rendered file as the report names it.
struct RenderedFile
{
    juce::String source; // a path, or "built-in demo"
    juce::String format; // the input's container and sample format; empty for the demo
    juce::File output;
};

// The settings the render ran with, as the plug-in's parameters hold them (on their 0.1 grid).
juce::String describeSettings (const RenderOptions& options, const juce::String& processorName);

// The lines printed after a successful single render: settings, files, levels and speed.
juce::String describeRender (const RenderOptions& options, const juce::String& processorName, const RenderedFile& file,
                             const AudioStream& input, const RenderResult& result);

// One line per file when rendering several: where it went, its length, levels and speed.
juce::String describeFileLine (const RenderedFile& file, const AudioStream& input, const RenderResult& result);

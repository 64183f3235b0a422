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

// The lines printed after a successful render: settings, files, levels and speed.
juce::String describeRender (const RenderOptions& options, const juce::String& processorName,
                             const AudioStream& input, const RenderResult& result);

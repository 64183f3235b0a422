#pragma once

#include "EngineState.h"

namespace brindle
{

// The dry signal of the n samples just written to each channel's delay line, read back from the line
// `dryLatency` samples late and blended with the input as the option's fade has it; the fade moves
// on by n. The line holds far more than the latency and a block's samples.
inline void fillAlignedDry (const Channels& channels, const float* const* io, int numChannels, int n,
                            StudioState& studio, float* const* dry)
{
    const OptionFade& fade = studio.dryAlignment;
    const bool on = studio.options.alignDry;
    for (int c = 0; c < numChannels; ++c)
    {
        const DelayLine& line = channels[(size_t) c].delay;
        int at = line.writePos - n - studio.dryLatency;
        while (at < 0)
            at += line.length;
        for (int i = 0; i < n; ++i)
        {
            dry[c][i] = alignedDrySample (io[c][i], line.samples[(size_t) at], fade.share (fade.after (i + 1, on)));
            at = at + 1 == line.length ? 0 : at + 1;
        }
    }
    studio.dryAlignment.position = fade.after (n, on);
}

} // namespace brindle

#pragma once

#include "LatencyLine.h"
#include "Velto.h"

#include <array>

// The host's bypass, faded: when it changes, the output moves between the engine's output and the
// untouched input over about 10 ms instead of jumping, and the engine keeps running until its share
// has gone. Leaving a full bypass starts the engine from a clean state, so nothing it held from
// before is heard again, and lets it fill its tape delay for 20 ms (the input still passing) before
// it fades in: faded in at once, its first delayed samples would arrive as a step. Audio thread
// only; nothing here allocates.
class BypassFade
{
public:
    void prepare (double sampleRate) noexcept;

    // Where playback starts there is no sound to fade from: the output is all engine, or all input.
    void settleAt (bool bypassed) noexcept;

    // True when the output is all engine (not bypassed) or all input (bypassed): nothing to fade.
    bool settledAt (bool bypassed) const noexcept;

    // One block, in place, moving toward `bypassed`: the engine processes as much of it as still
    // has a share of the output, and the input, `inputDelay` samples late through `line`, is
    // blended in. Adds the block's sums of squares of input and output to `sumIn` and `sumOut`.
    void process (brindle::Velto& engine, LatencyLine& line, int inputDelay, float* left, float* right, int numSamples,
                  bool bypassed, double& sumIn, double& sumOut) noexcept;

private:
    static constexpr int kPiece = 64;

    void blend (float* const* channels, int numChannels, int n, bool bypassed, double& sumOut) noexcept;

    // The engine's share of the output is wetSamples / fadeLength: counted in samples, so that the
    // ends of a fade are exact.
    int fadeLength = 480;
    int wetSamples = 480;
    int warmUpLength = 960;
    int warmUpLeft = 0;
    std::array<std::array<float, kPiece>, 2> dry{};
};

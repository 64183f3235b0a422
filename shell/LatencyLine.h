#pragma once

#include <array>
#include <vector>

// The input as late as the plug-in's reported latency, for the bypassed path: a host that moves
// the track back by the latency expects the bypassed sound just as late. It takes every input
// sample once, bypassed or not, so it is ready when the bypass begins. Sized in prepare; nothing
// else allocates.
class LatencyLine
{
public:
    // Up to `maxDelay` samples late; a change of lateness while the line is heard glides over
    // `fadeSamples`.
    void prepare (int maxDelay, int fadeSamples);
    void clear() noexcept;

    // Takes the samples in without changing them; NaN and infinite ones go in as silence. Nothing
    // is heard, so the lateness becomes `delaySamples` at once.
    void write (const float* const* channels, int numChannels, int n, int delaySamples) noexcept;

    // In place: each sample goes in and the one `delaySamples` older comes out; NaN and infinite
    // samples go in as silence. When `delaySamples` differs from the lateness last heard, the two
    // crossfade, so that switching it does not click.
    void delay (float* const* channels, int numChannels, int n, int delaySamples) noexcept;

    // Where playback starts nothing was heard before: the lateness is `delaySamples` at once.
    void settleAt (int delaySamples) noexcept;

    // Heard at exactly this lateness, with no crossfade under way.
    bool settledAt (int delaySamples) const noexcept;

private:
    int clampedLag (int delaySamples) const noexcept;
    int readPosition (int lag) const noexcept;

    std::array<std::vector<float>, 2> lines;
    int length = 1;
    int writePos = 0;
    int lag = 0;
    // The lateness faded out, and how many samples of the fade are left (counted, so its end is exact).
    int fadingLag = 0;
    int fadeLength = 1;
    int fadeLeft = 0;
};

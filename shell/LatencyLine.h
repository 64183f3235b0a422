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
    void prepare (int maxDelay);
    void clear() noexcept;

    // Takes the samples in without changing them; NaN and infinite ones go in as silence.
    void write (const float* const* channels, int numChannels, int n) noexcept;

    // In place: each sample goes in and the one `delaySamples` older comes out; NaN and infinite
    // samples go in as silence.
    void delay (float* const* channels, int numChannels, int n, int delaySamples) noexcept;

private:
    std::array<std::vector<float>, 2> lines;
    int length = 1;
    int writePos = 0;
};

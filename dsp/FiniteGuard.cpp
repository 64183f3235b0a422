/*
 * Resets a channel's state after it has gone non-finite, and silences non-finite samples while
 * summing their squares for the block's level.
 */
#include "FiniteGuard.h"

#include <algorithm>
#include <iterator>

namespace brindle::finiteguard
{

void clearState (ChannelState& channel)
{
    channel.headBump = {};
    channel.compressor = {};
    channel.saturator = {};
    channel.dcBlocker = {};
    channel.hiss = {};
    channel.hfLoss = {};
    // The oversampler is cleared only through its two history arrays, with every element set to
    // zero.
    std::fill (std::begin (channel.oversampler.upHistory), std::end (channel.oversampler.upHistory), 0.0f);
    std::fill (std::begin (channel.oversampler.downHistory), std::end (channel.oversampler.downHistory), 0.0f);
}

double silenceNonFiniteAndSumSquares (float* samples, int n)
{
    silenceNonFinite (samples, n);
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double)samples[i] * (double)samples[i];
    return sum;
}

} // namespace brindle::finiteguard

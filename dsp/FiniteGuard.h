#pragma once

#include "EngineState.h"

#include <cstdint>
#include <cstring>

namespace brindle
{

// Keeps one bad sample from silencing the track for the rest of the session. NaN and infinity
// are taken as silence where they enter, and a channel whose state has nevertheless gone
// non-finite (a burst near the float limit overflows inside the chain) starts afresh at the end
// of the block. Finite input that stays within range never meets either, so its output is unchanged.
namespace finiteguard
{

// An exponent of all ones is NaN or infinity: a plain bit test, which the compiler vectorises.
inline bool isFinite (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits & 0x7F800000u) != 0x7F800000u;
}

inline float finiteOrZero (float x)
{
    return isFinite (x) ? x : 0.0f;
}

// Replaces every NaN or infinite sample with 0. Inline: hosts may call with a handful of samples.
inline void silenceNonFinite (float* samples, int n)
{
    for (int i = 0; i < n; ++i)
        samples[i] = finiteOrZero (samples[i]);
}

// +0 when the channel's state is finite, NaN otherwise. Three values tell, since every other state
// follows one of them into NaN or infinity within the same sample and never returns on its own: the
// compressor's envelope follows the head bump (whose gain is above zero), the DC blocker's output
// follows its input and everything the saturator lets through; the high-frequency loss only averages
// that output with the bounded hiss, and the hiss and the magnetisation average bounded values. The
// saturator's last input, where a sum of huge finite values can overflow, is the third.
inline float zeroIfStateFinite (const ChannelState& channel)
{
    // x − x is +0 for a finite x and NaN otherwise, so the sum is zero exactly when all are finite:
    // one test instead of one branch per value.
    const auto zeroIfFinite = [] (float x) { return x - x; };
    return zeroIfFinite (channel.compressor.envelope) + zeroIfFinite (channel.saturator.previous)
           + zeroIfFinite (channel.dcBlocker.out);
}

inline bool stateIsFinite (const ChannelState& channel)
{
    return zeroIfStateFinite (channel) == 0.0f;
}

// The same for the first numChannels channels, with one test.
inline bool statesAreFinite (const Channels& channels, int numChannels)
{
    const float left = zeroIfStateFinite (channels[0]);
    return (numChannels == 2 ? left + zeroIfStateFinite (channels[1]) : left) == 0.0f;
}

// Clears the channel's recursive state and oversampler histories (not its delay line, which holds
// only finite input and whose read position passes each sample once).
void clearState (ChannelState& channel);

// Silences the non-finite samples of a block the guard had to step in for and returns the sum of
// squares of what is left, for its level.
double silenceNonFiniteAndSumSquares (float* samples, int n);

} // namespace finiteguard
} // namespace brindle

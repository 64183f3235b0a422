#pragma once

#include "Velto.h"

namespace brindle
{

// Keeps one bad sample from silencing the track for the rest of the session. NaN and infinity
// are taken as silence where they enter, and a channel whose filter state has nevertheless gone
// non-finite (a burst near the float limit overflows inside the chain) starts afresh at the end
// of the block. Finite input never meets either, so its output is unchanged.
namespace finiteguard
{

// Replaces every NaN or infinite sample with 0.
void silenceNonFinite (float* samples, int n);

// True when every recursive and filter-history value of the channel is finite.
bool stateIsFinite (const Velto::Channel& channel);

// Clears the channel's recursive and filter-history state (not its delay line, which holds only
// finite input and whose read position passes each sample once).
void clearState (Velto::Channel& channel);

// Silences the non-finite samples of a block the guard had to step in for and returns the sum of
// squares of what is left, for its level.
double silenceNonFiniteAndSumSquares (float* samples, int n);

} // namespace finiteguard
} // namespace brindle

#include "FiniteGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace brindle::finiteguard
{

namespace
{
// An exponent of all ones is NaN or infinity; a plain bit test that the compiler vectorises.
bool isFinite (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits & 0x7F800000u) != 0x7F800000u;
}

// x − x is 0 for every finite x and NaN otherwise, so one sum tells whether all were finite.
template <std::size_t size> bool allFinite (const float (&values)[size])
{
    float sum = 0.0f;
    for (float x : values)
        sum += x - x;
    return sum == 0.0f;
}
} // namespace

void silenceNonFinite (float* samples, int n)
{
    for (int i = 0; i < n; ++i)
        samples[i] = isFinite (samples[i]) ? samples[i] : 0.0f;
}

bool stateIsFinite (const Velto::Channel& channel)
{
    const float scalars[] = {channel.hfState, channel.bumpState, channel.envelope, channel.hissState,
                             channel.dcIn,    channel.dcOut,     channel.satPrev,  channel.hysteresis};
    return allFinite (scalars) && allFinite (channel.os.upHistory) && allFinite (channel.os.downHistory);
}

void clearState (Velto::Channel& channel)
{
    channel.hfState = 0.0f;
    channel.bumpState = 0.0f;
    channel.envelope = 0.0f;
    channel.hissState = 0.0f;
    channel.dcIn = 0.0f;
    channel.dcOut = 0.0f;
    channel.satPrev = 0.0f;
    channel.hysteresis = 0.0f;
    std::fill (std::begin (channel.os.upHistory), std::end (channel.os.upHistory), 0.0f);
    std::fill (std::begin (channel.os.downHistory), std::end (channel.os.downHistory), 0.0f);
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

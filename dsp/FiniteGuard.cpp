#include "FiniteGuard.h"

#include <algorithm>
#include <iterator>

namespace brindle::finiteguard
{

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

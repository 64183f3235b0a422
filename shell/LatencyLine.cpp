/*
 * A ring buffer per channel that delays the input by a whole number of samples, up to the size set
 * in prepare. delay writes each sample and then reads the one lag samples back, so a lag of 0
 * returns the sample just written. When the lag changes, it crossfades from the old read point to
 * the new one over fadeLength samples.
 */
#include "LatencyLine.h"

#include <algorithm>
#include <cmath>

namespace
{
// What the engine would have read: a NaN or infinite sample is silence.
float finiteOrSilence (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}
} // namespace

void LatencyLine::prepare (int maxDelay, int fadeSamples)
{
    // One slot more than the longest delay, so a lag of maxDelay still reads inside the ring.
    length = std::max (1, maxDelay + 1);
    for (auto& line : lines)
        line.assign ((size_t)length, 0.0f);
    fadeLength = std::max (1, fadeSamples);
    writePos = 0;
    lag = 0;
    fadeLeft = 0;
}

void LatencyLine::clear() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    // The lateness is kept; only the stored audio and any crossfade under way are dropped.
    writePos = 0;
    fadeLeft = 0;
}

int LatencyLine::clampedLag (int delaySamples) const noexcept
{
    return std::clamp (delaySamples, 0, length - 1);
}

int LatencyLine::readPosition (int lagSamples) const noexcept
{
    // Wraps backwards: with length 5, writePos 1 and lag 3, the read is at 1 - 3 + 5 = 3.
    return writePos >= lagSamples ? writePos - lagSamples : writePos - lagSamples + length;
}

void LatencyLine::settleAt (int delaySamples) noexcept
{
    lag = clampedLag (delaySamples);
    fadeLeft = 0;
}

bool LatencyLine::settledAt (int delaySamples) const noexcept
{
    return fadeLeft == 0 && lag == clampedLag (delaySamples);
}

void LatencyLine::write (const float* const* channels, int numChannels, int n, int delaySamples) noexcept
{
    settleAt (delaySamples);
    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
            lines[(size_t)c][(size_t)writePos] = finiteOrSilence (channels[c][i]);
        writePos = writePos + 1 == length ? 0 : writePos + 1;
    }
}

void LatencyLine::delay (float* const* channels, int numChannels, int n, int delaySamples) noexcept
{
    if (const int target = clampedLag (delaySamples); target != lag)
    {
        fadingLag = lag;
        lag = target;
        fadeLeft = fadeLength;
    }

    for (int i = 0; i < n; ++i)
    {
        const int readPos = readPosition (lag);
        const int fadingPos = readPosition (fadingLag);
        // Starts at 1, all old lateness, and falls by 1/fadeLength per sample until only the new
        // lateness is heard.
        const float fadingShare = (float)fadeLeft / (float)fadeLength;
        for (int c = 0; c < numChannels; ++c)
        {
            auto& line = lines[(size_t)c];
            line[(size_t)writePos] = finiteOrSilence (channels[c][i]);
            const float heard = line[(size_t)readPos];
            channels[c][i] = fadeLeft > 0 ? heard + fadingShare * (line[(size_t)fadingPos] - heard) : heard;
        }
        fadeLeft = std::max (0, fadeLeft - 1);
        writePos = writePos + 1 == length ? 0 : writePos + 1;
    }
}

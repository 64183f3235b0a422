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

void LatencyLine::prepare (int maxDelay)
{
    length = std::max (1, maxDelay + 1);
    for (auto& line : lines)
        line.assign ((size_t)length, 0.0f);
    writePos = 0;
}

void LatencyLine::clear() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    writePos = 0;
}

void LatencyLine::write (const float* const* channels, int numChannels, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
            lines[(size_t)c][(size_t)writePos] = finiteOrSilence (channels[c][i]);
        writePos = writePos + 1 == length ? 0 : writePos + 1;
    }
}

void LatencyLine::delay (float* const* channels, int numChannels, int n, int delaySamples) noexcept
{
    const int lag = std::clamp (delaySamples, 0, length - 1);
    for (int i = 0; i < n; ++i)
    {
        const int readPos = writePos >= lag ? writePos - lag : writePos - lag + length;
        for (int c = 0; c < numChannels; ++c)
        {
            auto& line = lines[(size_t)c];
            line[(size_t)writePos] = finiteOrSilence (channels[c][i]);
            channels[c][i] = line[(size_t)readPos];
        }
        writePos = writePos + 1 == length ? 0 : writePos + 1;
    }
}

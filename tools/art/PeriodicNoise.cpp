#include "PeriodicNoise.h"

#include <cmath>

PeriodicNoise::PeriodicNoise (int cellsAcross, int cellsDown, juce::int64 seed)
    : across (cellsAcross), down (cellsDown), values ((size_t)(cellsAcross * cellsDown))
{
    juce::Random random (seed);
    for (auto& v : values)
        v = random.nextFloat() * 2.0f - 1.0f;
}

float PeriodicNoise::lattice (int i, int j) const
{
    const int wrappedI = ((i % across) + across) % across;
    const int wrappedJ = ((j % down) + down) % down;
    return values[(size_t)(wrappedJ * across + wrappedI)];
}

float PeriodicNoise::at (float u, float v) const
{
    const float x = u * (float)across;
    const float y = v * (float)down;
    const float fx = std::floor (x), fy = std::floor (y);
    const int i = (int)fx, j = (int)fy;
    const auto smooth = [] (float t) { return t * t * (3.0f - 2.0f * t); };
    const float tx = smooth (x - fx), ty = smooth (y - fy);

    const float top = juce::jmap (tx, lattice (i, j), lattice (i + 1, j));
    const float bottom = juce::jmap (tx, lattice (i, j + 1), lattice (i + 1, j + 1));
    return juce::jmap (ty, top, bottom);
}

PeriodicFractal::PeriodicFractal (int cellsAcross, int cellsDown, int octaves, juce::int64 seed)
{
    for (int o = 0; o < octaves; ++o)
        layers.emplace_back (cellsAcross << o, cellsDown << o, seed + o * 7919);
}

float PeriodicFractal::at (float u, float v) const
{
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    for (const auto& layer : layers)
    {
        sum += layer.at (u, v) * weight;
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Smooth value noise on the unit square that wraps at its edges, so whatever is built from it
// tiles without a seam. The lattice may be finer across than down, for stretched patterns.
class PeriodicNoise
{
public:
    PeriodicNoise (int cellsAcross, int cellsDown, juce::int64 seed);

    // -1..1 at (u, v); u and v count tile widths and heights and wrap every 1.
    float at (float u, float v) const;

private:
    float lattice (int i, int j) const;

    int across, down;
    std::vector<float> values;
};

// Octaves of periodic noise, each twice as fine and half as strong as the last; about -1..1.
class PeriodicFractal
{
public:
    PeriodicFractal (int cellsAcross, int cellsDown, int octaves, juce::int64 seed);

    float at (float u, float v) const;

private:
    std::vector<PeriodicNoise> layers;
};

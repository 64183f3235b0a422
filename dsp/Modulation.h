#pragma once

#include <cstdint>

namespace brindle
{

struct Velto;

// Per-block constants of the wobble modulation.
struct ModulationConstants
{
    float wowIncrement;     // radians per sample, 0.8 Hz
    float flutterIncrement; // radians per sample, 10 Hz
    float scrapeCoefficient;
    float baseDelay; // samples, 8 ms
};

ModulationConstants modulationConstants (float fs);

// Depths of one sample: wow and scrape in samples of delay, flutter as a fraction of amplitude.
struct ModulationDepths
{
    float wow;
    float scrape;
    float flutter;
};

// Advances the engine's wander values, oscillator phases and scrape noise by one sample and
// returns that sample's depths. `wob` is the sample's glided wobble; the countdown and generator
// state are the block's working copies.
ModulationDepths advanceModulation (Velto& engine, const ModulationConstants& constants, float wob,
                                    int& countdown, std::uint32_t& rngState);

} // namespace brindle

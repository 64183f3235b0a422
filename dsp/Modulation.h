#pragma once

#include "Random.h"
#include "Velto.h"

#include <cstdint>
#include <numbers>

namespace brindle
{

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

namespace detail
{
inline float advancePhase (float phase, float increment)
{
    constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
    phase += increment;
    if (phase > twoPi)
        phase -= twoPi;
    return phase;
}
} // namespace detail

// Advances the engine's wander values, oscillator phases and scrape noise by one sample and
// returns that sample's depths. `wob` is the sample's glided wobble; the countdown and generator
// state are the block's working copies. Inline: the engine calls it once per sample.
inline ModulationDepths advanceModulation (Velto& engine, const ModulationConstants& constants, float wob,
                                           int& countdown, std::uint32_t& rngState)
{
    const float fs = engine.sampleRate;

    // Draw order is part of the sound: wander target (when due), fast wander, scrape.
    if (countdown >= 2)
    {
        --countdown;
    }
    else
    {
        countdown = (int) (0.05f * fs);
        engine.wanderTarget = nextRandom (rngState);
    }

    const float fastDraw = nextRandom (rngState);
    const float scrapeDraw = nextRandom (rngState);

    engine.slowWander = engine.slowWander + 0.0006f * (engine.wanderTarget - engine.slowWander);
    engine.fastWander = engine.fastWander + 0.004f * (fastDraw - engine.fastWander);

    engine.wowPhase = detail::advancePhase (engine.wowPhase, constants.wowIncrement);
    engine.flutterPhase = detail::advancePhase (engine.flutterPhase, constants.flutterIncrement);

    const float aS = constants.scrapeCoefficient;
    engine.scrape = engine.scrape * aS + scrapeDraw * (1.0f - aS);

    return { (1.0f + 0.3f * engine.slowWander) * (2.0f * wob) * 0.001f * fs,
             wob * 0.08f * 0.001f * fs * engine.scrape,
             (1.0f + 0.4f * engine.fastWander) * 0.01f * wob };
}

} // namespace brindle

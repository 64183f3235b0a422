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

// The engine's modulation sources, copied out of it so that a loop can keep them in registers.
struct ModulationSources
{
    float wowPhase, flutterPhase, slowWander, fastWander, wanderTarget, scrape;

    static ModulationSources of (const Velto& engine)
    {
        return { engine.wowPhase,   engine.flutterPhase, engine.slowWander,
                 engine.fastWander, engine.wanderTarget, engine.scrape };
    }

    void storeInto (Velto& engine) const
    {
        engine.wowPhase = wowPhase;
        engine.flutterPhase = flutterPhase;
        engine.slowWander = slowWander;
        engine.fastWander = fastWander;
        engine.wanderTarget = wanderTarget;
        engine.scrape = scrape;
    }

    // One sample on: random draws, wander values, oscillator phases, scrape noise. The countdown and
    // generator state are the block's working copies.
    void advance (const ModulationConstants& constants, float fs, int& countdown, std::uint32_t& rngState)
    {
        // Draw order is part of the sound: wander target (when due), fast wander, scrape.
        if (countdown >= 2)
        {
            --countdown;
        }
        else
        {
            countdown = (int) (0.05f * fs);
            wanderTarget = nextRandom (rngState);
        }

        const float fastDraw = nextRandom (rngState);
        const float scrapeDraw = nextRandom (rngState);

        slowWander = slowWander + 0.0006f * (wanderTarget - slowWander);
        fastWander = fastWander + 0.004f * (fastDraw - fastWander);

        wowPhase = detail::advancePhase (wowPhase, constants.wowIncrement);
        flutterPhase = detail::advancePhase (flutterPhase, constants.flutterIncrement);

        const float aS = constants.scrapeCoefficient;
        scrape = scrape * aS + scrapeDraw * (1.0f - aS);
    }
};

} // namespace brindle

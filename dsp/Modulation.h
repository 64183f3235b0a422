#pragma once

#include "Lanes.h"
#include "Random.h"

#include <cstdint>

namespace brindle
{

// The wobble's modulation sources (Wow.h and Flutter.h turn them into a delay and a gain): the two
// oscillator phases, a slow random wander of the wow depth towards a target renewed every 50 ms, a
// faster wander of the flutter depth, and the scrape noise. The engine's random generator lives here
// too; the hiss (Hiss.h) draws from it after the modulation, every sample.

// Per-block constants of the modulation.
struct ModulationConstants
{
    float wowIncrement;     // radians per sample
    float flutterIncrement; // radians per sample
    float scrapeCoefficient;
    float baseDelay; // samples
};

ModulationConstants modulationConstants (float fs);

// The generator's seed: every engine draws the same sequence.
inline constexpr std::uint32_t kRandomSeed = 0x5EED1234u;

namespace detail
{
inline float advancePhase (float phase, float increment)
{
    phase += increment;
    if (phase > kTwoPi)
        phase -= kTwoPi;
    return phase;
}
} // namespace detail

// The sources, as the loops that advance them keep them: by value, in registers.
struct ModulationSources
{
    float wowPhase = 0.0f;
    float flutterPhase = 0.0f;
    float slowWander = 0.0f;
    float fastWander = 0.0f;
    float wanderTarget = 0.0f;
    float scrape = 0.0f;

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

// What the engine keeps of the modulation between blocks. `prepare` clears all but the generator.
struct ModulationState
{
    ModulationSources sources;
    int wanderCountdown = 0; // samples until the next wander target
    std::uint32_t rng = kRandomSeed;
};

} // namespace brindle

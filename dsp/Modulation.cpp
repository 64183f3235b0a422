#include "Modulation.h"

#include "Random.h"
#include "Velto.h"

#include <cmath>
#include <numbers>

namespace brindle
{

namespace
{
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

float advancePhase (float phase, float increment)
{
    phase += increment;
    if (phase > kTwoPi)
        phase -= kTwoPi;
    return phase;
}
} // namespace

ModulationConstants modulationConstants (float fs)
{
    return { (0.8f / fs) * kTwoPi,
             (10.0f / fs) * kTwoPi,
             1.0f - std::exp (-kTwoPi * 140.0f / fs),
             0.008f * fs };
}

ModulationDepths advanceModulation (Velto& engine, const ModulationConstants& constants, float wob,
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

    engine.wowPhase = advancePhase (engine.wowPhase, constants.wowIncrement);
    engine.flutterPhase = advancePhase (engine.flutterPhase, constants.flutterIncrement);

    const float aS = constants.scrapeCoefficient;
    engine.scrape = engine.scrape * aS + scrapeDraw * (1.0f - aS);

    return { (1.0f + 0.3f * engine.slowWander) * (2.0f * wob) * 0.001f * fs,
             wob * 0.08f * 0.001f * fs * engine.scrape,
             (1.0f + 0.4f * engine.fastWander) * 0.01f * wob };
}

} // namespace brindle

#include "EngineChunk.h"

#include "Random.h"
#include "Simd.h"

#include <cmath>

namespace brindle::chunk
{

namespace
{
// Second-channel oscillator offsets in radians: decorrelates a mono source fed to both sides.
constexpr float kWowOffset = 0.9f;
constexpr float kFlutterOffset = 1.9f;

void padToFour (float* values, int n)
{
    for (int i = n; i < roundUpToFour (n); ++i)
        values[i] = values[n - 1];
}
} // namespace

template <int numChannels>
void modulate (Velto& engine, const ModulationConstants& blockConstants, Glide& glide, int n, int& blockCountdown,
               std::uint32_t& blockRng, Modulation& m)
{
    using simd::Float4;
    const float fs = engine.sampleRate;

    // The serial part: glide, random draws and the filtered sources, sample by sample. Everything it
    // updates in locals, so that none of it goes through memory on every sample.
    alignas (16) float wobble[size], slowWander[size], fastWander[size], scrape[size], wowPhase[size];
    alignas (16) std::int32_t hissBits[2 * size];
    const ModulationConstants constants = blockConstants;
    int countdown = blockCountdown;
    std::uint32_t rngState = blockRng;
    ModulationSources sources = ModulationSources::of (engine);
    for (int i = 0; i < n; ++i)
    {
        glide.advance();
        wobble[i] = glide.wobble;
        m.wear[i] = glide.wear;
        m.drive[i] = glide.drive;
        m.mix[i] = glide.mix;

        sources.advance (constants, fs, countdown, rngState);
        slowWander[i] = sources.slowWander;
        fastWander[i] = sources.fastWander;
        scrape[i] = sources.scrape;
        wowPhase[i] = sources.wowPhase;
        m.flutterPhase[0][i] = sources.flutterPhase;

        // The hiss draws follow the modulation draws of the same sample, first channel first; they are
        // scaled to [−1, 1] four at a time below.
        for (int c = 0; c < 2; ++c)
            hissBits[2 * i + c] = c < numChannels ? nextRandomBits (rngState) : 0;
    }
    for (int i = 2 * n; i < 2 * roundUpToFour (n); ++i)
        hissBits[i] = 0;
    sources.storeInto (engine);
    blockCountdown = countdown;
    blockRng = rngState;

    // The library's sine of the wow phase, as in every earlier version: the delay time reaches the
    // saturator, where an ulp can flip a direction. Kept for now in the delay-time arrays.
    for (int c = 0; c < numChannels; ++c)
    {
        for (int i = 0; i < n; ++i)
            m.delayTime[c][i] = std::sin (c == 0 ? wowPhase[i] : wowPhase[i] + kWowOffset);
        padToFour (m.delayTime[c], n);
    }

    for (float* values : { wobble, slowWander, fastWander, scrape, m.wear, m.drive, m.mix, m.flutterPhase[0] })
        padToFour (values, n);
    const int padded = roundUpToFour (n);

    // The depths, delay times and flutter, four samples at a time.
    const Float4 baseDelay = simd::broadcast (constants.baseDelay);
    for (int i = 0; i < padded; i += 4)
    {
        const Float4 wob = simd::load (wobble + i);
        const Float4 wow = wowDepth (simd::load (slowWander + i), wob, fs);
        const Float4 jitter = scrapeDepth (simd::load (scrape + i), wob, fs);
        for (int c = 0; c < numChannels; ++c)
            simd::store (m.delayTime[c] + i, simd::load (m.delayTime[c] + i) * wow + baseDelay + jitter);

        simd::store (m.flutterDepth + i, flutterDepth (simd::load (fastWander + i), wob));
        for (int half = 0; half < 2; ++half)
            simd::store (m.hissDraw + 2 * i + 4 * half, simd::toFloat (simd::loadInts (hissBits + 2 * i + 4 * half))
                                                            * simd::broadcast (0x1p-31f));
        if (numChannels == 2)
            simd::store (m.flutterPhase[1] + i, simd::load (m.flutterPhase[0] + i) + simd::broadcast (kFlutterOffset));
    }
}

template void modulate<1> (Velto&, const ModulationConstants&, Glide&, int, int&, std::uint32_t&, Modulation&);
template void modulate<2> (Velto&, const ModulationConstants&, Glide&, int, int&, std::uint32_t&, Modulation&);

} // namespace brindle::chunk

#include "Velto.h"

#include "EngineChunk.h"
#include "FiniteGuard.h"
#include "TapeControls.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace brindle
{

namespace
{
constexpr double kMinSampleRate = 8000.0;

// Far above any host rate; keeps an absurd or infinite rate from asking for a giant delay line.
constexpr double kMaxSampleRate = 1536000.0;

template <int numChannels>
void processChunks (Velto& engine, float* const* io, int numSamples, const BlockConstants& block, chunk::Glide& glide,
                    int& countdown, std::uint32_t& rngState, double& sumIn, double& sumOut)
{
    // Wear and drive holding still for the block make every tone value a constant.
    const bool toneGlides = glide.wearStep != 0.0f || glide.driveStep != 0.0f;
    ControlRun controls;
    if (! toneGlides)
        controls.fill (sampleControls (block, engine.sampleRate, glide.wear + glide.wearStep, 0.0f,
                                       glide.drive + glide.driveStep),
                       chunk::roundUpToFour (std::min (numSamples, chunk::size)));

    if (numSamples < 4)
    {
        chunk::processShort<numChannels> (engine, io, numSamples, block, glide, toneGlides, controls, countdown,
                                          rngState, sumIn, sumOut);
        return;
    }

    chunk::ModulationState state { glide,          ModulationSources::of (engine), block.modulation,
                                   engine.sampleRate, countdown,                     rngState };
    OS4::SpreadCoefficients spread[2] = { OS4::SpreadCoefficients (engine.ch[0].os),
                                          OS4::SpreadCoefficients (engine.ch[numChannels - 1].os) };

    // Each chunk's modulation is stepped while the chunk before finishes (the first on its own).
    chunk::Modulation modulation[2];
    std::optional<chunk::ModulationRun<numChannels>> run;
    run.emplace (modulation[0], std::min (chunk::size, numSamples));
    for (int i = 0; i < run->samples(); ++i)
        run->step (state, i);
    run->finish (state);

    for (int offset = 0, k = 0; offset < numSamples; offset += chunk::size, ++k)
    {
        const int n = std::min (chunk::size, numSamples - offset);
        float* const chunkIo[2] = { io[0] + offset, numChannels == 2 ? io[1] + offset : nullptr };
        const chunk::Modulation& m = modulation[k & 1];
        if (toneGlides)
            sampleControls (block, engine.sampleRate, m.wear, m.drive, chunk::roundUpToFour (n), controls);

        chunk::Work work;
        chunk::tapeFront<numChannels> (engine, chunkIo, n, block, controls, m, work, sumIn);
        for (int c = 0; c < numChannels; ++c)
            engine.ch[(size_t) c].os.upsample (work.base[c], n, work.sub[c], spread[c]);
        chunk::saturate<numChannels> (engine, n, block.aHyst, controls, work);
        for (int c = 0; c < numChannels; ++c)
            engine.ch[(size_t) c].os.downsample (work.sub[c], n, work.base[c], spread[c]);

        const int following = std::min (chunk::size, numSamples - offset - n);
        if (following > 0)
            run.emplace (modulation[(k + 1) & 1], following);
        chunk::tapeBack<numChannels> (engine, chunkIo, n, block, controls, m, work, sumOut,
                                      following > 0 ? &*run : nullptr, state);
        if (following > 0)
            run->finish (state);
    }

    state.sources.storeInto (engine);
    countdown = state.countdown;
    rngState = state.rng;
}
} // namespace

void Velto::prepare (double newSampleRate)
{
    // Written so that NaN also falls back to the minimum.
    const double rate = newSampleRate >= kMinSampleRate ? std::min (newSampleRate, kMaxSampleRate) : kMinSampleRate;
    sampleRate = (float) rate;
    delayLength = std::max (8, (int) (sampleRate * 0.12f));

    const double fs = sampleRate;
    for (Channel& c : ch)
    {
        c.delay.assign ((size_t) delayLength, 0.0f);
        c.os.design (4.0 * fs, std::min (0.45 * fs, 20000.0));
        c.writePos = 0;
        c.hfState = 0.0f;
        c.bumpState = 0.0f;
        c.envelope = 0.0f;
        c.hissState = 0.0f;
        c.dcIn = 0.0f;
        c.dcOut = 0.0f;
        c.satPrev = 0.0f;
        c.hysteresis = 0.0f;
    }

    wowPhase = 0.0f;
    flutterPhase = 0.0f;
    slowWander = 0.0f;
    fastWander = 0.0f;
    wanderTarget = 0.0f;
    wanderCountdown = 0;
    scrape = 0.0f;

    lastWobble = -1.0f;
    lastWear = -1.0f;
    lastMix = -1.0f;
    lastDrive = -1.0f;

    rmsIn = 0.0f;
    rmsOut = 0.0f;
}

void Velto::process (float* left, float* right, int numSamples)
{
    // Empty delay lines mean prepare has not run yet: leave the audio alone rather than index them.
    if (numSamples <= 0 || left == nullptr || ch[0].delay.empty())
    {
        rmsIn = 0.0f;
        rmsOut = 0.0f;
        return;
    }

    const int n = numSamples;
    const int numChannels = right != nullptr ? 2 : 1;
    float* const io[2] = { left, right };
    for (int c = 0; c < numChannels; ++c)
        finiteguard::silenceNonFinite (io[c], n);
    const BlockConstants block = blockConstants (sampleRate, tape);

    // The first block after prepare has nothing to glide from.
    if (lastWobble < 0.0f)
    {
        lastWobble = wobble;
        lastWear = wear;
        lastMix = mix;
        lastDrive = drive;
    }

    chunk::Glide glide { lastWobble,
                         lastWear,
                         lastMix,
                         lastDrive,
                         (wobble - lastWobble) / (float) n,
                         (wear - lastWear) / (float) n,
                         (mix - lastMix) / (float) n,
                         (drive - lastDrive) / (float) n };

    int countdown = wanderCountdown;
    std::uint32_t rngState = rng;
    double sumIn = 0.0;
    double sumOut = 0.0;

    if (numChannels == 2)
        processChunks<2> (*this, io, n, block, glide, countdown, rngState, sumIn, sumOut);
    else
        processChunks<1> (*this, io, n, block, glide, countdown, rngState, sumIn, sumOut);

    // A channel whose state overflowed starts afresh, and what it let through is silenced.
    bool restarted = false;
    for (int c = 0; c < numChannels; ++c)
    {
        if (! finiteguard::stateIsFinite (ch[(size_t) c]))
        {
            finiteguard::clearState (ch[(size_t) c]);
            restarted = true;
        }
    }
    if (restarted)
    {
        sumOut = 0.0;
        for (int c = 0; c < numChannels; ++c)
            sumOut += finiteguard::silenceNonFiniteAndSumSquares (io[c], n);
    }

    rng = rngState;
    wanderCountdown = countdown;
    lastWobble = wobble;
    lastWear = wear;
    lastMix = mix;
    lastDrive = drive;

    const double count = (double) n * numChannels;
    rmsIn = (float) std::sqrt (sumIn / count);
    rmsOut = (float) std::sqrt (sumOut / count);
}

} // namespace brindle

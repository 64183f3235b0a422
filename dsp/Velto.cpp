#include "Velto.h"

#include "Dispatch.h"
#include "EngineKernels.h"
#include "FiniteGuard.h"
#include "TapeControls.h"

#include <algorithm>
#include <cmath>

namespace brindle
{

namespace
{
constexpr double kMinSampleRate = 8000.0;

// Far above any host rate; keeps an absurd or infinite rate from asking for a giant delay line.
constexpr double kMaxSampleRate = 1536000.0;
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

bool Velto::useInstructionSet (InstructionSet set)
{
    if (! isSupported (set))
        return false;
    instructionSet = set;
    return true;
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
    const int numChannels = right != nullptr && right != left ? 2 : 1;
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

    Glide glide { lastWobble,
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

    const EngineKernels& kernels = kernelsFor (instructionSet);
    (numChannels == 2 ? kernels.stereo : kernels.mono) (*this, io, n, block, glide, countdown, rngState, sumIn, sumOut);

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

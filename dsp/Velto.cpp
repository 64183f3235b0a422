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

constexpr float kDelayLineSeconds = 0.12f;

// Shorter blocks run sample by sample: the stages' set-up would outweigh their work.
constexpr int kShortestBlock = 4;

// Sizing and filter design only; reset() clears the signal state.
void sizeChannel (ChannelState& channel, int delayLength, double fs)
{
    channel.delay.samples.assign ((size_t) delayLength, 0.0f);
    channel.delay.length = delayLength;
    channel.oversampler.design (4.0 * fs, std::min (0.45 * fs, 20000.0));
}
} // namespace

void Velto::prepare (double newSampleRate)
{
    // Written so that NaN also falls back to the minimum.
    const double rate = newSampleRate >= kMinSampleRate ? std::min (newSampleRate, kMaxSampleRate) : kMinSampleRate;
    EngineState& s = engineState;
    s.sampleRate = (float) rate;
    const int delayLength = std::max (8, (int) (s.sampleRate * kDelayLineSeconds));
    for (ChannelState& channel : s.channels)
        sizeChannel (channel, delayLength, s.sampleRate);
    s.studio.options = options;
    s.studio.prepare (s.sampleRate);

    reset();
}

void Velto::reset()
{
    EngineState& s = engineState;
    for (ChannelState& channel : s.channels)
    {
        std::fill (channel.delay.samples.begin(), channel.delay.samples.end(), 0.0f);
        channel.delay.writePos = 0;
        channel.oversampler.upPos = 0;
        channel.oversampler.downPos = 0;
        finiteguard::clearState (channel);
    }

    s.modulation.sources = {};
    s.modulation.wanderCountdown = 0;
    s.controls.restart();
    s.studio.options = options;
    s.studio.settle();
    lastSums = {};
}

bool Velto::useInstructionSet (InstructionSet set)
{
    if (! isSupported (set))
        return false;
    kernels = &kernelsFor (set);
    return true;
}

void Velto::process (float* left, float* right, int numSamples)
{
    // Empty delay lines mean prepare has not run yet: leave the audio alone rather than index them.
    if (numSamples <= 0 || left == nullptr || engineState.channels[0].delay.samples.empty())
    {
        lastSums = {};
        return;
    }

    const int n = numSamples;
    const int numChannels = right != nullptr && right != left ? 2 : 1;
    float* const io[2] = { left, right };
    // Short blocks take NaN and infinity as silence as they read each sample.
    if (n >= kShortestBlock)
        for (int c = 0; c < numChannels; ++c)
            finiteguard::silenceNonFinite (io[c], n);

    ControlRamp& ramp = engineState.controls;
    ramp.begin (controls, n);
    engineState.studio.options = options;
    const BlockConstants& block = blockValues.constants (engineState.sampleRate, controls.tape);
    // Wear and drive holding still for the block make every tone value a constant.
    const SampleControls* heldTone = nullptr;
    if (! ramp.toneMoves())
    {
        const GlidedControls held = ramp.peek();
        heldTone = &blockValues.heldTone (held.wear, held.drive);
    }

    double sumIn = 0.0;
    double sumOut = 0.0;
    const ChannelKernels& run = n < kShortestBlock ? kernels->shortBlocks : kernels->blocks;
    (numChannels == 2 ? run.stereo : run.mono) (engineState, io, n, block, heldTone, ramp, sumIn, sumOut);
    if (! finiteguard::statesAreFinite (engineState.channels, numChannels)) [[unlikely]]
        restartNonFiniteChannels (io, numChannels, n, sumOut);

    lastSums = { sumIn, sumOut, n * numChannels };
}

Velto::Levels Velto::levels() const
{
    if (lastSums.count == 0)
        return {};
    const double count = (double) lastSums.count;
    return { (float) std::sqrt (lastSums.in / count), (float) std::sqrt (lastSums.out / count) };
}

// A channel whose state overflowed starts afresh, and what it let through is silenced.
void Velto::restartNonFiniteChannels (float* const* io, int numChannels, int n, double& sumOut)
{
    bool restarted = false;
    for (int c = 0; c < numChannels; ++c)
    {
        ChannelState& channel = engineState.channels[(size_t) c];
        if (! finiteguard::stateIsFinite (channel))
        {
            finiteguard::clearState (channel);
            restarted = true;
        }
    }
    if (restarted)
    {
        sumOut = 0.0;
        for (int c = 0; c < numChannels; ++c)
            sumOut += finiteguard::silenceNonFiniteAndSumSquares (io[c], n);
    }
}

} // namespace brindle

#include "Velto.h"

#include "DelayLine.h"
#include "Modulation.h"
#include "Random.h"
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

// Second-channel oscillator offsets in radians: decorrelates a mono source fed to both sides.
constexpr float kWowOffset = 0.9f;
constexpr float kFlutterOffset = 1.9f;

float saturate (Velto::Channel& c, float s, const SampleControls& sc, float aHyst)
{
    const std::array<float, 4> y = c.os.upsample (s);
    std::array<float, 4> o {};

    // The magnetisation lags behind the direction the signal is moving in.
    float previous = c.satPrev;
    for (size_t p = 0; p < 4; ++p)
    {
        const float u = sc.k * y[p];
        const float direction = u - previous >= 0.0f ? 1.0f : -1.0f;
        c.hysteresis = c.hysteresis + aHyst * (direction - c.hysteresis);
        o[p] = std::tanh (u + sc.t0 + sc.h * c.hysteresis) - sc.t0;
        previous = u;
    }
    c.satPrev = previous;

    return c.os.downsample (o);
}

// One channel's wet path from the input sample to the high-frequency loss, flutter excluded.
float wetSample (Velto::Channel& c, int delayLength, float x, float delayTime, const BlockConstants& block,
                 const SampleControls& sc, std::uint32_t& rngState)
{
    const float y = delayLineStep (c.delay, c.writePos, delayLength, x, delayTime);

    c.bumpState = c.bumpState + block.aBump * (y - c.bumpState);
    const float yb = y + sc.bumpGain * c.bumpState;

    const float level = std::abs (yb);
    const float aEnv = level > c.envelope ? 1.0f - std::exp (block.attackExponent)
                                          : 1.0f - std::exp (block.releaseExponent);
    c.envelope = c.envelope + aEnv * (level - c.envelope);
    const float s = yb * (1.0f / (1.0f + c.envelope * sc.compAmount));

    const float v = saturate (c, s, sc, block.aHyst);
    const float z = v * sc.makeUp;

    const float d = z - c.dcIn + 0.9995f * c.dcOut;
    c.dcIn = z;
    c.dcOut = d;

    const float r = nextRandom (rngState);
    c.hissState = c.hissState + block.aHiss * (r - c.hissState);

    c.hfState = c.hfState + sc.aHF * (d + sc.hissGain * c.hissState - c.hfState);
    return c.hfState;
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
    const float fs = sampleRate;
    const BlockConstants block = blockConstants (fs, tape);

    // The first block after prepare has nothing to glide from.
    if (lastWobble < 0.0f)
    {
        lastWobble = wobble;
        lastWear = wear;
        lastMix = mix;
        lastDrive = drive;
    }

    const float wobbleStep = (wobble - lastWobble) / (float) n;
    const float wearStep = (wear - lastWear) / (float) n;
    const float mixStep = (mix - lastMix) / (float) n;
    const float driveStep = (drive - lastDrive) / (float) n;
    float wobbleNow = lastWobble;
    float wearNow = lastWear;
    float mixNow = lastMix;
    float driveNow = lastDrive;

    int countdown = wanderCountdown;
    std::uint32_t rngState = rng;
    double sumIn = 0.0;
    double sumOut = 0.0;

    for (int i = 0; i < n; ++i)
    {
        wobbleNow += wobbleStep;
        wearNow += wearStep;
        mixNow += mixStep;
        driveNow += driveStep;

        const SampleControls sc = sampleControls (block, fs, wearNow, mixNow, driveNow);
        const ModulationDepths depths = advanceModulation (*this, block.modulation, wobbleNow, countdown, rngState);

        for (int c = 0; c < numChannels; ++c)
        {
            const float phiW = c == 0 ? wowPhase : wowPhase + kWowOffset;
            const float phiF = c == 0 ? flutterPhase : flutterPhase + kFlutterOffset;

            const float x = io[c][i];
            sumIn += (double) x * (double) x;

            const float delayTime = std::sin (phiW) * depths.wow + block.modulation.baseDelay + depths.scrape;
            const float wet = wetSample (ch[(size_t) c], delayLength, x, delayTime, block, sc, rngState);

            // The dry part is the current input, not aligned with the delayed wet path: in-between
            // mix settings sum two time-shifted copies.
            const float out = x * sc.dryGain + mixNow * wet * (1.0f + depths.flutter * std::sin (phiF));
            io[c][i] = out;
            sumOut += (double) out * (double) out;
        }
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

#include "Velto.h"

#include "DelayLine.h"
#include "Modulation.h"
#include "Random.h"
#include "TapeControls.h"
#include "VectorMath.h"

#include <algorithm>
#include <cmath>

// The chain runs in chunks of up to OS4::maxBlock samples, stage by stage: the serial parts (random
// draws, recursive filters, the hysteresis) one sample at a time, the oversampling filters and the
// tanh four samples at a time. Everything up to the saturator's direction decision is computed
// exactly as one sample at a time would, because a flipped direction would be audible; behind it
// only the vectorised tanh and flutter sine differ, by a few ulp.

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

constexpr int kChunk = OS4::maxBlock;

using simd::Float4;

int roundUpToFour (int n)
{
    return (n + 3) & ~3;
}

// The four controls gliding linearly across a block by repeated addition.
struct Glide
{
    float wobble, wear, mix, drive;
    float wobbleStep, wearStep, mixStep, driveStep;

    void advance()
    {
        wobble += wobbleStep;
        wear += wearStep;
        mix += mixStep;
        drive += driveStep;
    }
};

// What the serial modulation pass hands to the later stages, per sample (and channel).
struct ChunkModulation
{
    alignas (16) float wear[kChunk];
    alignas (16) float drive[kChunk];
    alignas (16) float mix[kChunk];
    alignas (16) float delayTime[2][kChunk];
    alignas (16) float flutterDepth[kChunk];
    alignas (16) float flutterPhase[2][kChunk];
    alignas (16) float hissDraw[2][kChunk];
};

// One channel's working arrays for a chunk.
struct ChunkChannel
{
    OS4::Streams sub;                // upsampled, then saturated
    alignas (16) float base[kChunk];    // compressor output, then the decimated saturator output
    alignas (16) float flutter[kChunk]; // 1 + flutter depth · sin (flutter phase)
};

// Lanes past the end of a chunk repeat its last sample, so vector passes see ordinary values there.
void padToFour (float* values, int n)
{
    for (int i = n; i < roundUpToFour (n); ++i)
        values[i] = values[n - 1];
}

template <int numChannels>
void modulate (Velto& engine, const ModulationConstants& constants, Glide& glide, int n, int& countdown,
               std::uint32_t& rngState, ChunkModulation& m)
{
    for (int i = 0; i < n; ++i)
    {
        glide.advance();
        m.wear[i] = glide.wear;
        m.drive[i] = glide.drive;
        m.mix[i] = glide.mix;

        const ModulationDepths depths = advanceModulation (engine, constants, glide.wobble, countdown, rngState);
        m.flutterDepth[i] = depths.flutter;
        for (int c = 0; c < numChannels; ++c)
        {
            // The library's sine, as in every earlier version: the delay time reaches the saturator.
            const float phiW = c == 0 ? engine.wowPhase : engine.wowPhase + kWowOffset;
            m.delayTime[c][i] = std::sin (phiW) * depths.wow + constants.baseDelay + depths.scrape;
            m.flutterPhase[c][i] = c == 0 ? engine.flutterPhase : engine.flutterPhase + kFlutterOffset;
        }

        // The hiss draws follow the modulation draws of the same sample, first channel first.
        for (int c = 0; c < numChannels; ++c)
            m.hissDraw[c][i] = nextRandom (rngState);
    }

    for (float* values : { m.wear, m.drive, m.mix, m.flutterDepth })
        padToFour (values, n);
    for (int c = 0; c < numChannels; ++c)
        padToFour (m.flutterPhase[c], n);
}

// Delay line, head bump and wear compressor: the input of the oversampled saturator.
template <int numChannels>
void tapeFront (Velto& engine, float* const* io, int n, const BlockConstants& block, const ControlRun& controls,
                const ChunkModulation& m, ChunkChannel* work, double& sumIn)
{
    // Filter states in locals: the compiler cannot keep members in registers across the stores
    // into the delay lines.
    float bump[2], envelope[2];
    for (int c = 0; c < numChannels; ++c)
    {
        bump[c] = engine.ch[(size_t) c].bumpState;
        envelope[c] = engine.ch[(size_t) c].envelope;
    }

    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            Velto::Channel& channel = engine.ch[(size_t) c];
            const float x = io[c][i];
            sumIn += (double) x * (double) x;

            const float y = delayLineStep (channel.delay, channel.writePos, engine.delayLength, x, m.delayTime[c][i]);

            bump[c] = bump[c] + block.aBump * (y - bump[c]);
            const float yb = y + controls.bumpGain[i] * bump[c];

            const float level = std::abs (yb);
            const float aEnv = level > envelope[c] ? block.attackCoefficient : block.releaseCoefficient;
            envelope[c] = envelope[c] + aEnv * (level - envelope[c]);
            work[c].base[i] = yb * (1.0f / (1.0f + envelope[c] * controls.compAmount[i]));
        }
    }

    for (int c = 0; c < numChannels; ++c)
    {
        engine.ch[(size_t) c].bumpState = bump[c];
        engine.ch[(size_t) c].envelope = envelope[c];
    }
}

// One group of four base samples in the saturator: per channel and sub-sample the direction of
// travel (then, in its place, the hysteresis state after it) and u + t0.
struct SaturatorGroup
{
    alignas (16) float track[2][4][4];
    Float4 shifted[2][4];
};

// Directions of travel of u = k·y for the group at i; sub-sample 0 follows sub-sample 3 of the
// base sample before.
template <int numChannels>
void directions (const ChunkChannel* work, int i, const ControlRun& controls, Float4 (&previous)[2],
                 SaturatorGroup& group)
{
    const Float4 k = simd::load (controls.k + i);
    const Float4 t0 = simd::load (controls.t0 + i);
    for (int c = 0; c < numChannels; ++c)
    {
        Float4 u[4];
        for (int p = 0; p < 4; ++p)
            u[p] = k * simd::load (work[c].sub.at (p) + i);

        Float4 before = simd::shiftInLast (previous[c], u[3]);
        previous[c] = u[3];
        for (int p = 0; p < 4; ++p)
        {
            const Float4 rising = simd::greaterOrEqual (u[p] - before, simd::broadcast (0.0f));
            simd::store (group.track[c][p], simd::select (rising, simd::broadcast (1.0f), simd::broadcast (-1.0f)));
            group.shifted[c][p] = u[p] + t0;
            before = u[p];
        }
    }
}

// The magnetisation follows the directions of one base sample's four sub-samples; channels
// interleaved so their two dependency chains overlap.
template <int numChannels>
void followDirections (SaturatorGroup& group, float (&state)[2], float aHyst, int lane)
{
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < numChannels; ++c)
        {
            float& slot = group.track[c][p][lane];
            state[c] = state[c] + aHyst * (slot - state[c]);
            slot = state[c];
        }
}

// Saturated values of one finished (channel, phase) pair of a group.
inline void saturatePair (const SaturatorGroup& group, int c, int p, Float4 t0, Float4 h, float* out)
{
    const Float4 argument = group.shifted[c][p] + h * simd::load (group.track[c][p]);
    simd::store (out, simd::tanh (argument) - t0);
}

// Follows the directions of `current` through its first `lanes` base samples and saturates all of
// `finished`, the group before (when there is one), interleaving the two: the hysteresis is a serial
// chain, and the tanh work beside it keeps the processor busy while the chain runs.
template <int numChannels, int lanes, bool withFinished>
void followAndFinish (SaturatorGroup& current, float (&state)[2], float aHyst, const SaturatorGroup& finished,
                      const ControlRun& controls, ChunkChannel* work, int finishedAt)
{
    const Float4 t0 = simd::load (controls.t0 + finishedAt);
    const Float4 h = simd::load (controls.h + finishedAt);
    constexpr int pairs = 4 * numChannels;
    for (int step = 0; step < 4; ++step)
    {
        if (step < lanes)
            followDirections<numChannels> (current, state, aHyst, step);
        if (withFinished)
            for (int q = step * pairs / 4; q < (step + 1) * pairs / 4; ++q)
                saturatePair (finished, q / 4, q % 4, t0, h, work[q / 4].sub.at (q % 4) + finishedAt);
    }
}

// The tanh saturator with its hysteresis term, in place on the upsampled streams, a group of four
// base samples at a time; each group's tanh is issued alongside the next group's hysteresis.
template <int numChannels>
void saturate (Velto& engine, int n, float aHyst, const ControlRun& controls, ChunkChannel* work)
{
    Float4 previous[2];
    float state[2];
    for (int c = 0; c < numChannels; ++c)
    {
        Velto::Channel& channel = engine.ch[(size_t) c];
        previous[c] = simd::broadcast (channel.satPrev);
        state[c] = channel.hysteresis;
        channel.satPrev = controls.k[n - 1] * work[c].sub.at (3)[n - 1];
    }

    SaturatorGroup groups[2];
    const int fullGroups = n / 4;
    for (int g = 0; g < fullGroups; ++g)
    {
        SaturatorGroup& current = groups[g & 1];
        directions<numChannels> (work, 4 * g, controls, previous, current);
        if (g == 0)
            followAndFinish<numChannels, 4, false> (current, state, aHyst, current, controls, work, 0);
        else
            followAndFinish<numChannels, 4, true> (current, state, aHyst, groups[(g - 1) & 1], controls, work,
                                                   4 * (g - 1));
    }

    // A last, partial group; then whatever group is left to saturate.
    const int rest = n - 4 * fullGroups;
    SaturatorGroup& last = groups[fullGroups & 1];
    if (rest > 0)
    {
        directions<numChannels> (work, 4 * fullGroups, controls, previous, last);
        for (int lane = 0; lane < rest; ++lane)
            followDirections<numChannels> (last, state, aHyst, lane);
    }
    if (fullGroups > 0)
        followAndFinish<numChannels, 0, true> (last, state, aHyst, groups[(fullGroups - 1) & 1], controls, work,
                                               4 * (fullGroups - 1));
    if (rest > 0)
        followAndFinish<numChannels, 0, true> (last, state, aHyst, last, controls, work, 4 * fullGroups);

    for (int c = 0; c < numChannels; ++c)
        engine.ch[(size_t) c].hysteresis = state[c];
}

// Make-up, DC blocker, hiss, high-frequency loss, flutter and the dry/wet mix, written in place.
template <int numChannels>
void tapeBack (Velto& engine, float* const* io, int n, const BlockConstants& block, const ControlRun& controls,
               const ChunkModulation& m, ChunkChannel* work, double& sumOut)
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < roundUpToFour (n); i += 4)
        {
            const Float4 depth = simd::load (m.flutterDepth + i);
            const Float4 phase = simd::load (m.flutterPhase[c] + i);
            simd::store (work[c].flutter + i, simd::broadcast (1.0f) + depth * simd::sin (phase));
        }

    float dcIn[2], dcOut[2], hiss[2], hf[2];
    for (int c = 0; c < numChannels; ++c)
    {
        const Velto::Channel& channel = engine.ch[(size_t) c];
        dcIn[c] = channel.dcIn;
        dcOut[c] = channel.dcOut;
        hiss[c] = channel.hissState;
        hf[c] = channel.hfState;
    }

    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const float z = work[c].base[i] * controls.makeUp[i];
            const float d = z - dcIn[c] + 0.9995f * dcOut[c];
            dcIn[c] = z;
            dcOut[c] = d;

            hiss[c] = hiss[c] + block.aHiss * (m.hissDraw[c][i] - hiss[c]);
            hf[c] = hf[c] + controls.aHF[i] * (d + controls.hissGain[i] * hiss[c] - hf[c]);

            // The dry part is the current input, not aligned with the delayed wet path: in-between
            // mix settings sum two time-shifted copies.
            const float x = io[c][i];
            const float mix = m.mix[i];
            const float out = x * (1.0f - mix) + mix * hf[c] * work[c].flutter[i];
            io[c][i] = out;
            sumOut += (double) out * (double) out;
        }
    }

    for (int c = 0; c < numChannels; ++c)
    {
        Velto::Channel& channel = engine.ch[(size_t) c];
        channel.dcIn = dcIn[c];
        channel.dcOut = dcOut[c];
        channel.hissState = hiss[c];
        channel.hfState = hf[c];
    }
}

template <int numChannels>
void processChunks (Velto& engine, float* const* io, int numSamples, const BlockConstants& block, Glide& glide,
                    int& countdown, std::uint32_t& rngState, double& sumIn, double& sumOut)
{
    // Wear and drive holding still for the block make every tone value a constant.
    const bool toneGlides = glide.wearStep != 0.0f || glide.driveStep != 0.0f;
    ControlRun controls;
    if (! toneGlides)
        controls.fill (sampleControls (block, engine.sampleRate, glide.wear + glide.wearStep, 0.0f,
                                       glide.drive + glide.driveStep));

    for (int offset = 0; offset < numSamples; offset += kChunk)
    {
        const int n = std::min (kChunk, numSamples - offset);
        float* const chunkIo[2] = { io[0] + offset, numChannels == 2 ? io[1] + offset : nullptr };

        ChunkModulation m;
        modulate<numChannels> (engine, block.modulation, glide, n, countdown, rngState, m);
        if (toneGlides)
            sampleControls (block, engine.sampleRate, m.wear, m.drive, roundUpToFour (n), controls);

        ChunkChannel work[numChannels];
        tapeFront<numChannels> (engine, chunkIo, n, block, controls, m, work, sumIn);
        for (int c = 0; c < numChannels; ++c)
            engine.ch[(size_t) c].os.upsample (work[c].base, n, work[c].sub);
        saturate<numChannels> (engine, n, block.aHyst, controls, work);
        for (int c = 0; c < numChannels; ++c)
            engine.ch[(size_t) c].os.downsample (work[c].sub, n, work[c].base);
        tapeBack<numChannels> (engine, chunkIo, n, block, controls, m, work, sumOut);
    }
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

    if (numChannels == 2)
        processChunks<2> (*this, io, n, block, glide, countdown, rngState, sumIn, sumOut);
    else
        processChunks<1> (*this, io, n, block, glide, countdown, rngState, sumIn, sumOut);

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

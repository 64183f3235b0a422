#include "TargetPrelude.h"

#include "EngineChunk.h"

#include "AlignedDry.h"
#include "DelayLine.h"
#include "Random.h"
#include "Simd.h"
#include "VectorMath.h"

#include <array>
#include <cmath>

namespace brindle::inline BRINDLE_TARGET::shortblock
{

namespace
{
using simd::Float4;

// The controls of one sample of a short block: the glided wobble and mix and the tone values that
// follow from its wear and drive.
struct ShortControls
{
    float wobble, mix;
    float aHF, t0, makeUp, compAmount, bumpGain, hissGain, k, h;

    void setTone (const SampleControls& c)
    {
        aHF = c.aHF;
        t0 = c.t0;
        makeUp = c.makeUp;
        compAmount = c.compAmount;
        bumpGain = c.bumpGain;
        hissGain = c.hissGain;
        k = c.k;
        h = c.h;
    }
};

constexpr int kMaxShort = 3;

// Each sample's controls, as the block stages would see them: the glide stepped sample by sample and
// pinned to the range; with wear or drive moving, the tone values four samples at a time, the run padded
// by holding the last sample.
void shortControls (const BlockConstants& block, float fs, const SampleControls* heldTone, const ControlRamp& ramp,
                    int n, ShortControls (&out)[kMaxShort])
{
    if (! ramp.moves())
    {
        const GlidedControls held = ramp.peek();
        out[0].wobble = held.wobble;
        out[0].mix = held.mix;
        out[0].setTone (*heldTone);
        for (int i = 1; i < n; ++i)
            out[i] = out[0];
        return;
    }

    ControlRamp glide = ramp;
    alignas (16) float wear[4], drive[4];
    for (int i = 0; i < 4; ++i)
    {
        const GlidedControls value = i < n ? glide.advance() : glide.current();
        wear[i] = value.wear;
        drive[i] = value.drive;
        if (i < n)
        {
            out[i].wobble = value.wobble;
            out[i].mix = value.mix;
        }
    }
    if (heldTone != nullptr)
    {
        for (int i = 0; i < n; ++i)
            out[i].setTone (*heldTone);
        return;
    }
    ControlRun run;
    sampleControls (block, fs, wear, drive, 4, run);
    for (int i = 0; i < n; ++i)
        out[i] = { out[i].wobble, out[i].mix,   run.aHF[i],      run.t0[i], run.makeUp[i],
                   run.compAmount[i], run.bumpGain[i], run.hissGain[i], run.k[i],  run.h[i] };
}

// The delay line, head bump and compressor of one channel for one sample: the saturator's input.
float frontSample (ChannelState& channel, float x, float delaySamples, const BlockConstants& block,
                   const ShortControls& controls)
{
    DelayLine& line = channel.delay;
    const float y = delayLineStep (line.samples, line.writePos, line.length, x, delaySamples);
    const float yb = channel.headBump.step (y, block.aBump, controls.bumpGain);
    const float envelope = channel.compressor.follow (yb, block.attackCoefficient, block.releaseCoefficient);
    return compress (yb, envelope, controls.compAmount);
}

// The saturator on each channel's four sub-samples, side by side, in the same closed form as the block
// stage (Saturator.h), so that a stream comes out the same whatever the block sizes: the directions and
// the magnetisation's steps four sub-samples at a time, its serial chain one by one, and the tanh of
// both channels at once where a vector holds eight lanes.
template <int numChannels>
void saturateSubSamples (Channels& channels, std::array<float, 4> (&sub)[2], const HysteresisSteps& steps,
                         const ShortControls& controls)
{
    const Float4 k = simd::broadcast (controls.k), t0 = simd::broadcast (controls.t0);
    const Float4 h = simd::broadcast (controls.h), a = simd::broadcast (steps.a);
    const Float4 powers = simd::load (steps.powers);
    Float4 shifted[2], magnetisation[2];
    for (int c = 0; c < numChannels; ++c)
    {
        Saturator<float>& saturator = channels[(size_t) c].saturator;
        const Float4 u = k * simd::load (sub[c].data());
        alignas (16) float fromZero[4];
        simd::store (fromZero, hysteresisPull (u, simd::shiftInLast (simd::broadcast (saturator.previous), u), a));
        for (int p = 1; p < 4; ++p)
            fromZero[p] = hysteresisFromZero (fromZero[p - 1], fromZero[p], steps.powers[0]);

        const float start = saturator.magnetisation;
        shifted[c] = u + t0;
        magnetisation[c] = powers * simd::broadcast (start) + simd::load (fromZero);
        saturator.previous = simd::laneOf<3> (u);
        saturator.magnetisation = magnetisationAt (3, start, fromZero[3], steps);
    }

#if defined(BRINDLE_SIMD_AVX)
    if constexpr (numChannels == 2)
    {
        const simd::Float8 both = saturated (simd::combine (shifted[0], shifted[1]), simd::combine (t0, t0),
                                             simd::combine (h, h), simd::combine (magnetisation[0], magnetisation[1]));
        simd::store (sub[0].data(), simd::lowHalf (both));
        simd::store (sub[1].data(), simd::highHalf (both));
        return;
    }
#endif
    for (int c = 0; c < numChannels; ++c)
        simd::store (sub[c].data(), saturated (shifted[c], t0, h, magnetisation[c]));
}

// Make-up, DC blocker, hiss and high-frequency loss of one channel for one sample: the wet sample.
float backSample (ChannelState& channel, float v, float hissDraw, const BlockConstants& block,
                  const ShortControls& controls)
{
    const float d = channel.dcBlocker.step (v * controls.makeUp);
    const float hiss = channel.hiss.step (hissDraw, block.aHiss);
    return channel.hfLoss.step (d + controls.hissGain * hiss, controls.aHF);
}

#if defined(BRINDLE_SIMD_AVX)
// The two channels' oversampler steps with the channels in the two halves of eight lanes: the same
// products, added in the same order, as OS4's single-sample steps, so the same results.
void upsamplePair (OS4& left, float x0, OS4& right, float x1, std::array<float, 4> (&y)[2])
{
    using simd::Float8;
    left.upHistory[left.upPos & 15] = x0;
    right.upHistory[right.upPos & 15] = x1;
    Float8 acc = simd::broadcast<Float8> (0.0f);
    for (int m = 0; m < 16; ++m)
    {
        const Float8 taps = simd::combine (simd::load (left.polyByTap[m]), simd::load (right.polyByTap[m]));
        const Float8 inputs = simd::combine (simd::broadcast (left.upHistory[(left.upPos - m) & 15]),
                                             simd::broadcast (right.upHistory[(right.upPos - m) & 15]));
        acc = acc + taps * inputs;
    }
    left.upPos = (left.upPos + 1) & 15;
    right.upPos = (right.upPos + 1) & 15;
    simd::store (y[0].data(), simd::lowHalf (acc));
    simd::store (y[1].data(), simd::highHalf (acc));
}

void downsamplePair (OS4& left, const std::array<float, 4>& o0, OS4& right, const std::array<float, 4>& o1,
                     float (&out)[2])
{
    using simd::Float8;
    // The rings hold whole groups of four unless something stepped them one value at a time.
    if (((left.downPos | right.downPos) & 3) != 0) [[unlikely]]
    {
        OS4::downsample (left, o0, right, o1, out);
        return;
    }
    simd::store (left.downHistory + left.downPos, simd::load (o0.data()));
    simd::store (right.downHistory + right.downPos, simd::load (o1.data()));
    left.downPos = (left.downPos + 4) & 63;
    right.downPos = (right.downPos + 4) & 63;

    // Each channel's sum in the first lane of its half, its taps in order, j = 0 (the newest) first.
    Float8 acc = simd::broadcast<Float8> (0.0f);
    for (int j = 0; j < 64; j += 4)
    {
        const Float8 taps = simd::combine (simd::load (left.h + j), simd::load (right.h + j));
        const Float8 history = simd::combine (simd::load (left.downHistory + ((left.downPos - 4 - j) & 63)),
                                              simd::load (right.downHistory + ((right.downPos - 4 - j) & 63)));
        const Float8 products = taps * simd::reversedHalves (history);
        acc = acc + products;
        acc = acc + simd::laneOfHalves<1> (products);
        acc = acc + simd::laneOfHalves<2> (products);
        acc = acc + simd::laneOfHalves<3> (products);
    }
    out[0] = simd::laneOf<0> (simd::lowHalf (acc));
    out[1] = simd::laneOf<0> (simd::highHalf (acc));
}
#else
// Without eight-lane vectors, the oversampler's own steps for two channels.
void upsamplePair (OS4& left, float x0, OS4& right, float x1, std::array<float, 4> (&y)[2])
{
    OS4::upsample (left, x0, right, x1, y);
}

void downsamplePair (OS4& left, const std::array<float, 4>& o0, OS4& right, const std::array<float, 4>& o1,
                     float (&out)[2])
{
    OS4::downsample (left, o0, right, o1, out);
}
#endif

// Both channels' oversamplers around the saturator; they run together, so that their chains of
// additions overlap.
template <int numChannels>
void saturateOversampled (Channels& channels, const float (&s)[2], const HysteresisSteps& steps,
                          const ShortControls& controls, float (&v)[2])
{
    std::array<float, 4> sub[2];
    if constexpr (numChannels == 2)
        upsamplePair (channels[0].oversampler, s[0], channels[1].oversampler, s[1], sub);
    else
        sub[0] = channels[0].oversampler.upsample (s[0]);
    saturateSubSamples<numChannels> (channels, sub, steps, controls);
    if constexpr (numChannels == 2)
        downsamplePair (channels[0].oversampler, sub[0], channels[1].oversampler, sub[1], v);
    else
        v[0] = channels[0].oversampler.downsample (sub[0]);
}


// One sample of a short block through the whole chain, written in place.
template <int numChannels>
void shortSample (EngineState& state, ModulationSources& sources, float* const* io, int i, const ShortControls& controls,
                  const BlockConstants& block, const HysteresisSteps& steps, double& sumIn, double& sumOut)
{
    const float fs = state.sampleRate;
    ModulationState& modulation = state.modulation;
    sources.advance (block.modulation, fs, modulation.wanderCountdown, modulation.rng);
    float hissDraw[2];
    for (int c = 0; c < numChannels; ++c)
        hissDraw[c] = nextRandom (modulation.rng);

    StudioState& studio = state.studio;
    studio.wowLink.position = studio.wowLink.after (1, studio.options.linkedWow);
    const float linkShare = studio.wowLink.share (studio.wowLink.position);

    const float wobble = controls.wobble;
    const float wow = wowDepth (sources.slowWander, wobble, fs);
    const float jitter = scrapeDepth (sources.scrape, wobble, fs);
    Channels& channels = state.channels;
    float s[2];
    for (int c = 0; c < numChannels; ++c)
    {
        const float phase = c == 0 ? sources.wowPhase : sources.wowPhase + linkedOffset (kWowOffset, linkShare);
        const float x = io[c][i];
        sumIn += (double) x * (double) x;
        s[c] = frontSample (channels[(size_t) c], x, delayTime (std::sin (phase), wow, block.modulation.baseDelay, jitter),
                            block, controls);
    }

    // The input as it is, or its aligned copy from the delay line just written.
    float dry[2] = { io[0][i], numChannels == 2 ? io[1][i] : 0.0f };
    if (studio.dryAligning())
    {
        const float* const input[2] = { io[0] + i, numChannels == 2 ? io[1] + i : nullptr };
        float* const aligned[2] = { dry, dry + 1 };
        fillAlignedDry (channels, input, numChannels, 1, studio, aligned);
    }

    float wet[2];
    saturateOversampled<numChannels> (channels, s, steps, controls, wet);
    for (int c = 0; c < numChannels; ++c)
        wet[c] = backSample (channels[(size_t) c], wet[c], hissDraw[c], block, controls);

    alignas (16) float phases[4] = { sources.flutterPhase, sources.flutterPhase + linkedOffset (kFlutterOffset, linkShare),
                                     0.0f, 0.0f };
    alignas (16) float flutter[4];
    simd::store (flutter, flutterFactor (simd::broadcast (flutterDepth (sources.fastWander, wobble)),
                                         simd::sin (simd::load (phases))));
    for (int c = 0; c < numChannels; ++c)
    {
        const float out = dryWetMix (dry[c], controls.mix, wet[c], flutter[c]);
        io[c][i] = out;
        sumOut += (double) out * (double) out;
    }
}

// The whole chain sample by sample for blocks shorter than four samples, where the stages' set-up
// would outweigh their work; the same steps, so the same results as the stages.
template <int numChannels>
void processShort (EngineState& state, float* const* io, int n, const BlockConstants& block,
                   const SampleControls* heldTone, const ControlRamp& ramp, double& sumIn, double& sumOut)
{
    ShortControls controls[kMaxShort];
    shortControls (block, state.sampleRate, heldTone, ramp, n, controls);

    ModulationSources sources = state.modulation.sources;
    const HysteresisSteps steps (block.aHyst);
    for (int i = 0; i < n; ++i)
        shortSample<numChannels> (state, sources, io, i, controls[i], block, steps, sumIn, sumOut);
    state.modulation.sources = sources;
}
} // namespace

} // namespace brindle::inline BRINDLE_TARGET::shortblock

namespace brindle
{
// This copy's entry points for blocks of fewer than four samples, under the name Dispatch looks them up by.
#if defined(BRINDLE_TARGET_AVX512)
extern const EngineKernels avx512ShortKernels
#elif defined(BRINDLE_TARGET_AVX2)
extern const EngineKernels avx2ShortKernels
#else
extern const EngineKernels baselineShortKernels
#endif
    = { BRINDLE_TARGET::shortblock::processShort<1>, BRINDLE_TARGET::shortblock::processShort<2> };
} // namespace brindle

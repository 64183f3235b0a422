#include "TargetPrelude.h"

#include "EngineChunk.h"

#include "AlignedDry.h"
#include "DelayLine.h"
#include "FiniteGuard.h"
#include "Random.h"
#include "Simd.h"
#include "VectorMath.h"

#include <array>
#include <cmath>
#include <utility>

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
BRINDLE_STEP void shortControls (const BlockConstants& block, float fs, const SampleControls* heldTone,
                                 const ControlRamp& ramp, int n, ShortControls (&out)[kMaxShort])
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
        out[i].setTone ({ .aHF = run.aHF[i], .t0 = run.t0[i], .makeUp = run.makeUp[i], .compAmount = run.compAmount[i],
                          .bumpGain = run.bumpGain[i], .hissGain = run.hissGain[i], .k = run.k[i], .h = run.h[i] });
}

// The delay line, head bump and compressor of one channel for one sample: the saturator's input.
BRINDLE_STEP float frontSample (ChannelState& channel, float x, float delaySamples, const BlockConstants& block,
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
    const Float4 b = simd::broadcast (steps.powers[0]), none = simd::broadcast (0.0f);
    for (int c = 0; c < numChannels; ++c)
    {
        Saturator<float>& saturator = channels[(size_t) c].saturator;
        const Float4 u = k * simd::load (sub[c].data());
        const Float4 pull = hysteresisPull (u, simd::shiftInLast (simd::broadcast (saturator.previous), u), a);
        // c[p] = b·c[p − 1] + pull[p] in the lanes, one more lane right per pass: the first lane takes
        // b·0 + pull[0], which is pull[0] exactly, and pass p settles lane p.
        Float4 fromZero = pull;
        for (int p = 1; p < 4; ++p)
            fromZero = hysteresisFromZero (simd::shiftInLast (none, fromZero), pull, b);

        shifted[c] = u + t0;
        // Lane 3 is magnetisationAt (3, …): the state the next sample starts from.
        magnetisation[c] = powers * simd::broadcast (saturator.magnetisation) + fromZero;
        saturator.previous = simd::laneOf<3> (u);
        saturator.magnetisation = simd::laneOf<3> (magnetisation[c]);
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

// Make-up, DC blocker, the hiss (stepped beforehand: it waits for nothing) and high-frequency loss of
// one channel for one sample: the wet sample.
float backSample (ChannelState& channel, float v, float hiss, const ShortControls& controls)
{
    const float d = channel.dcBlocker.step (v * controls.makeUp);
    return channel.hfLoss.step (d + controls.hissGain * hiss, controls.aHF);
}

// The interpolation reads the ring of 16 inputs newest first, a group of four at a time, with each
// value broadcast from its lane: with the newest input at lane `newest` of its group, input m lies
// groupsBack (newest, m) groups further back, at lane (newest − m) mod 4. One copy per lane of the
// newest input, so that every lane is a constant.
constexpr int groupsBack (int newest, int m)
{
    return m <= newest ? 0 : (m - newest + 3) / 4;
}

template <int lane>
Float4 laneInAll (Float4 v)
{
    return simd::broadcast (simd::laneOf<lane> (v));
}

// v with x in lane `lane`.
template <int lane>
Float4 withLane (Float4 v, float x)
{
    alignas (16) static constexpr std::int32_t mask[4] = { lane == 0 ? -1 : 0, lane == 1 ? -1 : 0, lane == 2 ? -1 : 0,
                                                           lane == 3 ? -1 : 0 };
    return simd::select (simd::fromBits (simd::loadInts (mask)), simd::broadcast (x), v);
}

// The ring's four groups, the newest first, with the new input x put in its lane here rather than read
// back: a load of four values just after the store of one of them would wait for the store to complete.
template <int newest>
void ringGroups (const OS4& os, int group, float x, Float4 (&groups)[4])
{
    for (int g = 0; g < 4; ++g)
        groups[g] = simd::load (os.upHistory + 4 * ((group - g) & 3));
    groups[0] = withLane<newest> (groups[0], x);
}

// Sums of one oversampler's taps times its inputs for the four phases, the taps in order, m = 0 (the
// newest input) first: the products and order of OS4's own step.
template <int newest>
Float4 interpolate (const OS4& os, int group, float x)
{
    Float4 groups[4];
    ringGroups<newest> (os, group, x, groups);
    Float4 acc = simd::broadcast (0.0f);
    [&]<int... m> (std::integer_sequence<int, m...>) {
        ((acc = acc + simd::load (os.polyByTap[m]) * laneInAll<(newest - m) & 3> (groups[groupsBack (newest, m) & 3])),
         ...);
    }(std::make_integer_sequence<int, 16> {});
    return acc;
}

#if defined(BRINDLE_SIMD_AVX)
// Both channels at once, in the two halves of eight lanes.
template <int newest>
void interpolatePair (const OS4& left, const OS4& right, int group, const float (&x)[2], std::array<float, 4> (&y)[2])
{
    using simd::Float8;
    Float4 leftGroups[4], rightGroups[4];
    ringGroups<newest> (left, group, x[0], leftGroups);
    ringGroups<newest> (right, group, x[1], rightGroups);
    Float8 groups[4];
    for (int g = 0; g < 4; ++g)
        groups[g] = simd::combine (leftGroups[g], rightGroups[g]);
    Float8 acc = simd::broadcast<Float8> (0.0f);
    [&]<int... m> (std::integer_sequence<int, m...>) {
        ((acc = acc
                + simd::combine (simd::load (left.polyByTap[m]), simd::load (right.polyByTap[m]))
                      * simd::laneOfHalves<(newest - m) & 3> (groups[groupsBack (newest, m) & 3])),
         ...);
    }(std::make_integer_sequence<int, 16> {});
    simd::store (y[0].data(), simd::lowHalf (acc));
    simd::store (y[1].data(), simd::highHalf (acc));
}
#else
template <int newest>
void interpolatePair (const OS4& left, const OS4& right, int group, const float (&x)[2], std::array<float, 4> (&y)[2])
{
    simd::store (y[0].data(), interpolate<newest> (left, group, x[0]));
    simd::store (y[1].data(), interpolate<newest> (right, group, x[1]));
}
#endif

// One input into each channel's interpolation ring and four oversampled values out. The channels'
// rings move together unless the engine switched between mono and stereo; then OS4's own steps.
template <int numChannels>
void upsample (Channels& channels, const float (&x)[2], std::array<float, 4> (&y)[2])
{
    OS4& left = channels[0].oversampler;
    OS4& right = channels[1].oversampler;
    const int pos = left.upPos;
    if constexpr (numChannels == 2)
        if (right.upPos != pos) [[unlikely]]
        {
            OS4::upsample (left, x[0], right, x[1], y);
            return;
        }
    const auto run = [&]<int newest>() {
        if constexpr (numChannels == 2)
            interpolatePair<newest> (left, right, pos >> 2, x, y);
        else
            simd::store (y[0].data(), interpolate<newest> (left, pos >> 2, x[0]));
    };
    switch (pos & 3)
    {
        case 0: run.template operator()<0>(); break;
        case 1: run.template operator()<1>(); break;
        case 2: run.template operator()<2>(); break;
        default: run.template operator()<3>(); break;
    }
    left.upHistory[pos] = x[0];
    if constexpr (numChannels == 2)
        right.upHistory[pos] = x[1];

    left.upPos = (pos + 1) & 15;
    if constexpr (numChannels == 2)
        right.upPos = left.upPos;
}

// Four saturated values into each channel's decimation ring, one base-rate sample out: each sum over
// the 64 taps in order, j = 0 (the newest value) first, as OS4's own step adds them. Both channels'
// products side by side, so that each addition serves both sums, in lanes 0 and 1.
template <int numChannels>
void downsample (Channels& channels, const std::array<float, 4> (&o)[2], float (&out)[2])
{
    OS4& left = channels[0].oversampler;
    OS4& right = channels[1].oversampler;
    const int pos = left.downPos;
    // The rings hold whole groups of four and move together, unless something stepped them otherwise.
    if constexpr (numChannels == 2)
    {
        if (((pos & 3) != 0 || right.downPos != pos)) [[unlikely]]
        {
            OS4::downsample (left, o[0], right, o[1], out);
            return;
        }
    }
    else if ((pos & 3) != 0) [[unlikely]]
    {
        out[0] = left.downsample (o[0]);
        return;
    }
    const Float4 newest[2] = { simd::load (o[0].data()), simd::load (o[numChannels - 1].data()) };
    simd::store (left.downHistory + pos, newest[0]);
    if constexpr (numChannels == 2)
        simd::store (right.downHistory + pos, newest[1]);

    // Taps j to j + 3 times each channel's group of four values, which holds the oldest first.
    Float4 acc = simd::broadcast (0.0f);
    const auto addGroup = [&] (int j, Float4 leftValues, Float4 rightValues) {
        const Float4 products = simd::load (left.h + j) * simd::reversed (leftValues);
        if constexpr (numChannels == 2)
        {
            // Taps j and j + 1 of both channels, then j + 2 and j + 3.
            const Float4 other = simd::load (right.h + j) * simd::reversed (rightValues);
            const Float4 first = simd::interleaveLow (products, other);
            const Float4 second = simd::interleaveHigh (products, other);
            acc = acc + first;
            acc = acc + simd::highHalves (first, first);
            acc = acc + second;
            acc = acc + simd::highHalves (second, second);
        }
        else
        {
            acc = acc + products;
            acc = acc + laneInAll<1> (products);
            acc = acc + laneInAll<2> (products);
            acc = acc + laneInAll<3> (products);
        }
    };
    // The newest group from the registers it was made in: reading it back would wait for its store.
    addGroup (0, newest[0], newest[1]);
#pragma GCC unroll 15
    for (int j = 4; j < 64; j += 4)
    {
        const int at = (pos - j) & 63;
        addGroup (j, simd::load (left.downHistory + at), simd::load (channels[numChannels - 1].oversampler.downHistory + at));
    }
    out[0] = simd::laneOf<0> (acc);
    if constexpr (numChannels == 2)
        out[1] = simd::laneOf<1> (acc);

    left.downPos = (pos + 4) & 63;
    if constexpr (numChannels == 2)
        right.downPos = left.downPos;
}

// Both channels' oversamplers around the saturator; they run together, so that their chains of
// additions overlap.
template <int numChannels>
void saturateOversampled (Channels& channels, const float (&s)[2], const HysteresisSteps& steps,
                          const ShortControls& controls, float (&v)[2])
{
    std::array<float, 4> sub[2];
    upsample<numChannels> (channels, s, sub);
    saturateSubSamples<numChannels> (channels, sub, steps, controls);
    downsample<numChannels> (channels, sub, v);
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
    // What waits for neither the input nor the saturator goes first, out of the way of the chain.
    const Float4 flutter = flutterFactor (
        simd::broadcast (flutterDepth (sources.fastWander, wobble)),
        simd::sin (withLane<1> (simd::broadcast (sources.flutterPhase),
                                sources.flutterPhase + linkedOffset (kFlutterOffset, linkShare))));
    float hiss[2];
    for (int c = 0; c < numChannels; ++c)
        hiss[c] = state.channels[(size_t) c].hiss.step (hissDraw[c], block.aHiss);

    const float wow = wowDepth (sources.slowWander, wobble, fs);
    const float jitter = scrapeDepth (sources.scrape, wobble, fs);
    Channels& channels = state.channels;
    float x[2] = { finiteguard::finiteOrZero (io[0][i]), numChannels == 2 ? finiteguard::finiteOrZero (io[1][i]) : 0.0f };
    float s[2];
    for (int c = 0; c < numChannels; ++c)
    {
        const float phase = c == 0 ? sources.wowPhase : sources.wowPhase + linkedOffset (kWowOffset, linkShare);
        sumIn += (double) x[c] * (double) x[c];
        s[c] = frontSample (channels[(size_t) c], x[c],
                            delayTime (std::sin (phase), wow, block.modulation.baseDelay, jitter), block, controls);
    }

    // The input as it is, or its aligned copy from the delay line just written.
    float dry[2] = { x[0], x[1] };
    if (studio.dryAligning())
    {
        const float* const input[2] = { x, x + 1 };
        float* const aligned[2] = { dry, dry + 1 };
        fillAlignedDry (channels, input, numChannels, 1, studio, aligned);
    }

    float wet[2];
    saturateOversampled<numChannels> (channels, s, steps, controls, wet);
    for (int c = 0; c < numChannels; ++c)
        wet[c] = backSample (channels[(size_t) c], wet[c], hiss[c], controls);

    const float flutters[2] = { simd::laneOf<0> (flutter), simd::laneOf<1> (flutter) };
    for (int c = 0; c < numChannels; ++c)
    {
        const float out = dryWetMix (dry[c], controls.mix, wet[c], flutters[c]);
        io[c][i] = out;
        sumOut += (double) out * (double) out;
    }
}

} // namespace

// The whole chain sample by sample for blocks shorter than four samples, where the stages' set-up
// would outweigh their work; the same steps, so the same results as the stages.
template <int numChannels>
void processShort (EngineState& state, float* const* io, int n, const BlockConstants& block,
                   const SampleControls* heldTone, const ControlRamp& ramp, double& sumIn, double& sumOut)
{
    ShortControls controls[kMaxShort];
    shortControls (block, state.sampleRate, heldTone, ramp, n, controls);

    // The sums and the sources go through registers, not through memory, from sample to sample.
    ModulationSources sources = state.modulation.sources;
    double in = sumIn, out = sumOut;
    const HysteresisSteps steps (block.aHyst);
    for (int i = 0; i < n; ++i)
        shortSample<numChannels> (state, sources, io, i, controls[i], block, steps, in, out);
    state.modulation.sources = sources;
    sumIn = in;
    sumOut = out;
}

template void processShort<1> (EngineState&, float* const*, int, const BlockConstants&, const SampleControls*,
                               const ControlRamp&, double&, double&);
template void processShort<2> (EngineState&, float* const*, int, const BlockConstants&, const SampleControls*,
                               const ControlRamp&, double&, double&);

} // namespace brindle::inline BRINDLE_TARGET::shortblock

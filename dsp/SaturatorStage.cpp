#include "TargetPrelude.h"

#include "EngineChunk.h"
#include "Simd.h"
#include "VectorMath.h"

namespace brindle::inline BRINDLE_TARGET::chunk
{

namespace
{
using simd::Float4;
using simd::Wide;

// The magnetisation's one-pole step s' = s + a·(d − s) is linear, so after the four sub-samples p of
// a base sample it is b^(p+1)·s + c[p], b = 1 − a, where c[p] is what the steps make of a start of
// zero: c[0] = a·d0, c[p] = b·c[p − 1] + a·dp. The c depend only on the directions, so they are worked
// out for many base samples at once; what remains serial is one multiply and add per base sample
// instead of four steps. This rounds differently from stepping (by an ulp or so of the state, far
// below anything the hysteresis depth of at most a few hundredths lets through to the output); the
// directions themselves, which a rounding error could flip, are computed exactly as before.
struct HysteresisSteps
{
    float a;
    float powers[4]; // b, b², b³, b⁴

    explicit HysteresisSteps (float aHyst) : a (aHyst)
    {
        const float b = 1.0f - aHyst;
        powers[0] = b;
        for (int p = 1; p < 4; ++p)
            powers[p] = powers[p - 1] * b;
    }
};

// One group of four base samples, one lane each: per channel and sub-sample phase, u + t0 and the
// magnetisation after that sub-sample (first from a start of zero, then the real one).
template <int numChannels>
struct SaturatorGroup
{
    Float4 shifted[numChannels][4];
    Float4 magnetisation[numChannels][4];
};

// Directions of travel of u = k·y for the group at i (sub-sample 0 follows sub-sample 3 of the base
// sample before) and what they make of a zero magnetisation.
template <int numChannels>
void directions (const Work& work, int i, const ControlRun& controls, const HysteresisSteps& steps,
                 Float4 (&previous)[2], SaturatorGroup<numChannels>& group)
{
    const Float4 k = simd::load (controls.k + i);
    const Float4 t0 = simd::load (controls.t0 + i);
    const Float4 a = simd::broadcast (steps.a), b = simd::broadcast (steps.powers[0]);
    for (int c = 0; c < numChannels; ++c)
    {
        Float4 u[4];
        for (int p = 0; p < 4; ++p)
            u[p] = k * simd::load (work.sub[c].at (p) + i);

        Float4 before = simd::shiftInLast (previous[c], u[3]);
        previous[c] = u[3];
        Float4 fromZero = simd::broadcast (0.0f);
        for (int p = 0; p < 4; ++p)
        {
            const Float4 rising = simd::greaterOrEqual (u[p] - before, simd::broadcast (0.0f));
            const Float4 pull = simd::select (rising, a, simd::broadcast (0.0f) - a); // a·direction
            fromZero = p == 0 ? pull : b * fromZero + pull;
            group.magnetisation[c][p] = fromZero;
            group.shifted[c][p] = u[p] + t0;
            before = u[p];
        }
    }
}

// The serial part: the magnetisation at the start of each of the group's first `count` base samples,
// both channels side by side in the low lanes of `state`; then every sub-sample's from those.
template <int numChannels>
void follow (SaturatorGroup<numChannels>& group, int count, const HysteresisSteps& steps, Float4& state)
{
    const Float4 second = numChannels == 2 ? group.magnetisation[numChannels - 1][3] : simd::broadcast (0.0f);
    alignas (16) float ends[4][2];
    simd::store (ends[0], simd::interleaveLow (group.magnetisation[0][3], second));
    simd::store (ends[2], simd::interleaveHigh (group.magnetisation[0][3], second));

    const Float4 whole = simd::broadcast (steps.powers[3]);
    alignas (16) float starts[4][2] = {};
    for (int lane = 0; lane < count; ++lane)
    {
        simd::storePair (starts[lane], state);
        state = whole * state + simd::loadPair (ends[lane]);
    }

    const Float4 first = simd::load (starts[0]), rest = simd::load (starts[2]);
    const Float4 start[2] = { simd::evenLanes (first, rest), simd::oddLanes (first, rest) };
    for (int c = 0; c < numChannels; ++c)
        for (int p = 0; p < 4; ++p)
            group.magnetisation[c][p] = simd::broadcast (steps.powers[p]) * start[c] + group.magnetisation[c][p];
}

// Vectors of the widest kind filled from, and emptied into, consecutive four-lane parts.
template <typename V>
V gather (const Float4* parts)
{
    if constexpr (simd::lanesOf<V> == 4)
        return parts[0];
#if defined(BRINDLE_SIMD_AVX)
    else if constexpr (simd::lanesOf<V> == 8)
        return simd::combine (parts[0], parts[1]);
#endif
#if defined(BRINDLE_TARGET_AVX512)
    else
        return simd::combine (simd::combine (parts[0], parts[1]), simd::combine (parts[2], parts[3]));
#endif
}

template <typename V>
void scatter (V v, Float4* parts)
{
    if constexpr (simd::lanesOf<V> == 4)
        parts[0] = v;
#if defined(BRINDLE_SIMD_AVX)
    else if constexpr (simd::lanesOf<V> == 8)
    {
        parts[0] = simd::lowHalf (v);
        parts[1] = simd::highHalf (v);
    }
#endif
#if defined(BRINDLE_TARGET_AVX512)
    else
    {
        scatter (simd::lowHalf (v), parts);
        scatter (simd::highHalf (v), parts + 2);
    }
#endif
}

// tanh (u + t0 + h·magnetisation) − t0 for the whole group, as many (channel, phase) pairs at once as
// the widest vector holds, into the streams at `at`.
template <int numChannels>
void saturateGroup (const SaturatorGroup<numChannels>& group, const ControlRun& controls, Work& work, int at)
{
    constexpr int pairs = 4 * numChannels;
    const Float4 h = simd::load (controls.h + at);
    const Float4 t0 = simd::load (controls.t0 + at);
    Float4 values[pairs], t0s[pairs];
    for (int q = 0; q < pairs; ++q)
    {
        values[q] = group.shifted[q / 4][q % 4] + h * group.magnetisation[q / 4][q % 4];
        t0s[q] = t0;
    }

    constexpr int per = simd::lanesOf<Wide> / 4; // at most 4, and pairs is 4 or 8
    for (int q = 0; q < pairs; q += per)
        scatter (simd::tanh (gather<Wide> (values + q)) - gather<Wide> (t0s + q), values + q);

    for (int q = 0; q < pairs; ++q)
        simd::store (work.sub[q / 4].at (q % 4) + at, values[q]);
}
} // namespace

// The tanh saturator with its hysteresis term, in place on the upsampled streams, a group of four
// base samples at a time.
template <int numChannels>
void saturate (Velto& engine, int n, float aHyst, const ControlRun& controls, Work& work)
{
    Float4 previous[2];
    for (int c = 0; c < numChannels; ++c)
    {
        Velto::Channel& channel = engine.ch[(size_t) c];
        previous[c] = simd::broadcast (channel.satPrev);
        channel.satPrev = controls.k[n - 1] * work.sub[c].at (3)[n - 1];
    }
    const float both[4] = { engine.ch[0].hysteresis, engine.ch[numChannels - 1].hysteresis, 0.0f, 0.0f };
    Float4 state = simd::load (both);

    const HysteresisSteps steps (aHyst);
    SaturatorGroup<numChannels> group;
    for (int i = 0; i < n; i += 4)
    {
        directions<numChannels> (work, i, controls, steps, previous, group);
        follow (group, std::min (4, n - i), steps, state);
        saturateGroup (group, controls, work, i);
    }

    alignas (16) float after[4];
    simd::store (after, state);
    for (int c = 0; c < numChannels; ++c)
        engine.ch[(size_t) c].hysteresis = after[c];
}

template void saturate<1> (Velto&, int, float, const ControlRun&, Work&);
template void saturate<2> (Velto&, int, float, const ControlRun&, Work&);

} // namespace brindle::inline BRINDLE_TARGET::chunk

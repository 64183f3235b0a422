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

// What runs from one group of base samples to the next, per channel: u of the last sub-sample, and
// the magnetisation.
struct SaturatorCarry
{
    float previous[2];
    float magnetisation[2];
};

// A group of base samples at i, one per lane of V, between its serial chain and its tanh.
template <typename V, int numChannels>
struct SaturatorGroup
{
    int i;
    V shifted[numChannels][4];  // u + t0 per sub-sample
    V fromZero[numChannels][4]; // the magnetisation's steps from a start of zero
    alignas (64) float starts[numChannels][simd::lanesOf<V>];
};

// The group's directions of travel of u = k·y (sub-sample 0 follows sub-sample 3 of the base sample
// before), of whose lanes the first `count` are real, and the magnetisation each base sample starts
// from.
template <typename V, int numChannels>
void prepareGroup (const Work& work, int i, int count, const ControlRun& controls, const HysteresisSteps& steps,
                   SaturatorCarry& carry, SaturatorGroup<V, numChannels>& group)
{
    constexpr int width = simd::lanesOf<V>;
    const auto constant = simd::VectorTraits<V>::constant;
    const V k = simd::load<V> (controls.k + i);
    const V t0 = simd::load<V> (controls.t0 + i);
    const V a = constant (steps.a), b = constant (steps.powers[0]);

    group.i = i;
    alignas (64) float ends[numChannels][width];
    for (int c = 0; c < numChannels; ++c)
    {
        V u[4];
        for (int p = 0; p < 4; ++p)
            u[p] = k * simd::load<V> (work.sub[c].at (p) + i);

        V before = simd::shiftInLast (constant (carry.previous[c]), u[3]);
        for (int p = 0; p < 4; ++p)
        {
            const V pull = hysteresisPull (u[p], before, a);
            group.fromZero[c][p] = p == 0 ? pull : hysteresisFromZero (group.fromZero[c][p - 1], pull, b);
            group.shifted[c][p] = u[p] + t0;
            before = u[p];
        }
        simd::store (ends[c], group.fromZero[c][3]);
        carry.previous[c] = controls.k[i + width - 1] * work.sub[c].at (3)[i + width - 1];
    }

    // The serial part, one multiply-add per base sample and channel; the channels' chains overlap.
    for (int lane = 0; lane < width; ++lane)
        for (int c = 0; c < numChannels; ++c)
        {
            group.starts[c][lane] = carry.magnetisation[c];
            if (lane < count)
                carry.magnetisation[c] = magnetisationAt (3, carry.magnetisation[c], ends[c][lane], steps);
        }
}

// tanh (u + t0 + h·magnetisation) − t0 in place of the group's upsampled values.
template <typename V, int numChannels>
void finishGroup (Work& work, const ControlRun& controls, const HysteresisSteps& steps,
                  const SaturatorGroup<V, numChannels>& group)
{
    const int i = group.i;
    const V t0 = simd::load<V> (controls.t0 + i);
    const V h = simd::load<V> (controls.h + i);
    for (int c = 0; c < numChannels; ++c)
    {
        const V start = simd::load<V> (group.starts[c]);
        for (int p = 0; p < 4; ++p)
            simd::store (work.sub[c].at (p) + i,
                         saturated (group.shifted[c][p], t0, h, magnetisationAt (p, start, group.fromZero[c][p], steps)));
    }
}
} // namespace

// The tanh saturator with its hysteresis term, in place on the upsampled streams: groups of base
// samples as wide as the widest vector, then groups of four for the rest.
template <int numChannels>
void saturate (Channels& channels, int n, float aHyst, const ControlRun& controls, Work& work)
{
    SaturatorCarry carry {};
    for (int c = 0; c < numChannels; ++c)
    {
        Saturator<float>& saturator = channels[(size_t) c].saturator;
        carry.previous[c] = saturator.previous;
        carry.magnetisation[c] = saturator.magnetisation;
        saturator.previous = controls.k[n - 1] * work.sub[c].at (3)[n - 1];
    }

    // Each group's serial chain comes before the tanh of the group ahead of it, which does not wait
    // for it, so that the processor overlaps the two.
    const HysteresisSteps steps (aHyst);
    constexpr int width = simd::lanesOf<Wide>;
    SaturatorGroup<Wide, numChannels> groups[2];
    int i = 0, k = 0;
    for (; i + width <= n; i += width, ++k)
    {
        prepareGroup (work, i, width, controls, steps, carry, groups[k & 1]);
        if (k > 0)
            finishGroup (work, controls, steps, groups[(k - 1) & 1]);
    }
    if (k > 0)
        finishGroup (work, controls, steps, groups[(k - 1) & 1]);
    for (; i < n; i += 4)
    {
        SaturatorGroup<Float4, numChannels> group;
        prepareGroup (work, i, std::min (4, n - i), controls, steps, carry, group);
        finishGroup (work, controls, steps, group);
    }

    for (int c = 0; c < numChannels; ++c)
        channels[(size_t) c].saturator.magnetisation = carry.magnetisation[c];
}

template void saturate<1> (Channels&, int, float, const ControlRun&, Work&);
template void saturate<2> (Channels&, int, float, const ControlRun&, Work&);

} // namespace brindle::inline BRINDLE_TARGET::chunk

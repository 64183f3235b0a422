#include "TargetPrelude.h"

#include "EngineChunk.h"

#include "Simd.h"
#include "VectorMath.h"

#include <algorithm>

namespace brindle::inline BRINDLE_TARGET::chunk
{

namespace
{
using simd::Float4;

// One group of four base samples in the saturator: per sub-sample phase, base sample and channel
// the direction of travel of u (then, in its place, the hysteresis state after that sub-sample),
// and per channel and phase u + t0. In stereo the two channels' values sit side by side so that one
// vector operation advances both hysteresis chains.
template <int numChannels>
struct SaturatorGroup
{
    alignas (16) float track[4][4][numChannels];
    Float4 shifted[numChannels][4];
};

// Directions of travel of u = k·y for the group at i; sub-sample 0 follows sub-sample 3 of the
// base sample before.
template <int numChannels>
void directions (const Work& work, int i, const ControlRun& controls, Float4 (&previous)[2],
                 SaturatorGroup<numChannels>& group)
{
    const Float4 k = simd::load (controls.k + i);
    const Float4 t0 = simd::load (controls.t0 + i);
    Float4 direction[numChannels][4];
    for (int c = 0; c < numChannels; ++c)
    {
        Float4 u[4];
        for (int p = 0; p < 4; ++p)
            u[p] = k * simd::load (work.sub[c].at (p) + i);

        Float4 before = simd::shiftInLast (previous[c], u[3]);
        previous[c] = u[3];
        for (int p = 0; p < 4; ++p)
        {
            const Float4 rising = simd::greaterOrEqual (u[p] - before, simd::broadcast (0.0f));
            direction[c][p] = simd::select (rising, simd::broadcast (1.0f), simd::broadcast (-1.0f));
            group.shifted[c][p] = u[p] + t0;
            before = u[p];
        }
    }

    for (int p = 0; p < 4; ++p)
    {
        if constexpr (numChannels == 2)
        {
            simd::store (group.track[p][0], simd::interleaveLow (direction[0][p], direction[1][p]));
            simd::store (group.track[p][2], simd::interleaveHigh (direction[0][p], direction[1][p]));
        }
        else
        {
            simd::store (group.track[p][0], direction[0][p]);
        }
    }
}

// The magnetisation follows the directions through the four sub-samples of one base sample: one
// chain in mono, both channels' chains in the low lanes of a vector in stereo.
inline void followDirections (SaturatorGroup<1>& group, float& state, float aHyst, int lane)
{
    for (int p = 0; p < 4; ++p)
    {
        float& slot = group.track[p][lane][0];
        state = state + aHyst * (slot - state);
        slot = state;
    }
}

inline void followDirections (SaturatorGroup<2>& group, Float4& state, float aHyst, int lane)
{
    const Float4 a = simd::broadcast (aHyst);
    for (int p = 0; p < 4; ++p)
    {
        float* const slot = group.track[p][lane];
        state = state + a * (simd::loadPair (slot) - state);
        simd::storePair (slot, state);
    }
}

// The hysteresis states of one channel and phase across the group's four base samples.
template <int numChannels>
Float4 hysteresisOf (const SaturatorGroup<numChannels>& group, int c, int p)
{
    if constexpr (numChannels == 2)
    {
        const Float4 first = simd::load (group.track[p][0]), second = simd::load (group.track[p][2]);
        return c == 0 ? simd::evenLanes (first, second) : simd::oddLanes (first, second);
    }
    else
    {
        return simd::load (group.track[p][0]);
    }
}
// Saturated values of one finished (channel, phase) pair of a group.
template <int numChannels>
void saturatePair (const SaturatorGroup<numChannels>& group, int c, int p, Float4 t0, Float4 h, float* out)
{
    const Float4 argument = group.shifted[c][p] + h * hysteresisOf (group, c, p);
    simd::store (out, simd::tanh (argument) - t0);
}

// Follows the directions of `current` through its first `lanes` base samples and saturates all of
// `finished`, the group before (when there is one), interleaving the two: the hysteresis is a serial
// chain, and the tanh work beside it keeps the processor busy while the chain runs.
template <int numChannels, int lanes, bool withFinished, typename State>
void followAndFinish (SaturatorGroup<numChannels>& current, State& state, float aHyst,
                      const SaturatorGroup<numChannels>& finished, const ControlRun& controls, Work& work,
                      int finishedAt)
{
    const Float4 t0 = simd::load (controls.t0 + finishedAt);
    const Float4 h = simd::load (controls.h + finishedAt);
    constexpr int pairs = 4 * numChannels;
#pragma GCC unroll 4
    for (int step = 0; step < 4; ++step)
    {
        if (step < lanes)
            followDirections (current, state, aHyst, step);
        if (withFinished)
#pragma GCC unroll 8
            for (int q = step * pairs / 4; q < (step + 1) * pairs / 4; ++q)
                saturatePair (finished, q / 4, q % 4, t0, h, work.sub[q / 4].at (q % 4) + finishedAt);
    }
}

// Saturates the first `count` (fewer than four) base samples of a group. Their arguments are turned
// to run over the four sub-samples of each base sample, so that only `count` tanh are evaluated per
// channel instead of four for every phase.
template <int numChannels>
void saturatePartial (const SaturatorGroup<numChannels>& group, int count, const ControlRun& controls, Work& work,
                      int at)
{
    const Float4 h = simd::load (controls.h + at);
    for (int c = 0; c < numChannels; ++c)
    {
        Float4 values[4];
        for (int p = 0; p < 4; ++p)
            values[p] = group.shifted[c][p] + h * hysteresisOf (group, c, p);
        simd::transpose (values[0], values[1], values[2], values[3]);
        for (int lane = 0; lane < 4; ++lane)
            values[lane] = lane < count ? simd::tanh (values[lane]) - simd::broadcast (controls.t0[at + lane])
                                        : simd::broadcast (0.0f);
        simd::transpose (values[0], values[1], values[2], values[3]);
        for (int p = 0; p < 4; ++p)
            simd::store (work.sub[c].at (p) + at, values[p]);
    }
}

// The hysteresis states of both channels, in scalar or vector form as the saturator keeps them.
inline float loadHysteresis (const Velto& engine, SaturatorGroup<1>*) { return engine.ch[0].hysteresis; }

inline Float4 loadHysteresis (const Velto& engine, SaturatorGroup<2>*)
{
    const float both[4] = { engine.ch[0].hysteresis, engine.ch[1].hysteresis, 0.0f, 0.0f };
    return simd::load (both);
}

inline void storeHysteresis (Velto& engine, float state) { engine.ch[0].hysteresis = state; }

inline void storeHysteresis (Velto& engine, Float4 state)
{
    alignas (16) float both[4];
    simd::store (both, state);
    engine.ch[0].hysteresis = both[0];
    engine.ch[1].hysteresis = both[1];
}

} // namespace

// The tanh saturator with its hysteresis term, in place on the upsampled streams, a group of four
// base samples at a time; each group's tanh is issued alongside the next group's hysteresis.
template <int numChannels>
void saturate (Velto& engine, int n, float aHyst, const ControlRun& controls, Work& work)
{
    using Group = SaturatorGroup<numChannels>;
    Float4 previous[2];
    for (int c = 0; c < numChannels; ++c)
    {
        Velto::Channel& channel = engine.ch[(size_t) c];
        previous[c] = simd::broadcast (channel.satPrev);
        channel.satPrev = controls.k[n - 1] * work.sub[c].at (3)[n - 1];
    }
    auto state = loadHysteresis (engine, (Group*) nullptr);

    // The tanh of a group waits this many groups behind its hysteresis: far enough back that the
    // states it reads were stored well before.
    constexpr int lag = 2;
    Group groups[lag + 1];
    const int fullGroups = n / 4;
    for (int g = 0; g < fullGroups; ++g)
    {
        Group& current = groups[g % (lag + 1)];
        directions<numChannels> (work, 4 * g, controls, previous, current);
        if (g < lag)
            followAndFinish<numChannels, 4, false> (current, state, aHyst, current, controls, work, 0);
        else
            followAndFinish<numChannels, 4, true> (current, state, aHyst, groups[(g - lag) % (lag + 1)], controls,
                                                   work, 4 * (g - lag));
    }

    // The groups still waiting for their tanh, then a last, partial group.
    for (int g = std::max (0, fullGroups - lag); g < fullGroups; ++g)
        followAndFinish<numChannels, 0, true> (groups[0], state, aHyst, groups[g % (lag + 1)], controls, work, 4 * g);

    const int rest = n - 4 * fullGroups;
    if (rest > 0)
    {
        Group& last = groups[fullGroups % (lag + 1)];
        directions<numChannels> (work, 4 * fullGroups, controls, previous, last);
        for (int lane = 0; lane < rest; ++lane)
            followDirections (last, state, aHyst, lane);
        saturatePartial (last, rest, controls, work, 4 * fullGroups);
    }

    storeHysteresis (engine, state);
}

template void saturate<1> (Velto&, int, float, const ControlRun&, Work&);
template void saturate<2> (Velto&, int, float, const ControlRun&, Work&);

} // namespace brindle::inline BRINDLE_TARGET::chunk

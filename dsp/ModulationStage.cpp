#include "TargetPrelude.h"

#include "EngineChunk.h"

#include "Random.h"
#include "Simd.h"
#include "WowSine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace brindle::inline BRINDLE_TARGET::chunk
{

namespace
{
// The delay times are worked out in groups of 32 samples, then of 16 for the rest, each a loop of a
// fixed count, which the compiler vectorises whatever the chunk's length: a loop over a count known
// only at run time it left scalar below 16 samples (32 with AVX-512). Smaller groups cost more in
// checks than they save.
constexpr int kGroup = 32;
constexpr int kLastGroup = 16;
static_assert (size % kGroup == 0 && kGroup % kLastGroup == 0);

// How far the groups reach for a chunk of n samples.
constexpr int roundUpToGroup (int n)
{
    return (n + kLastGroup - 1) / kLastGroup * kLastGroup;
}

void padToGroup (float* values, int n)
{
    for (int i = n; i < roundUpToGroup (n); ++i)
        values[i] = values[n - 1];
}

// The delay time from the wow sine at one phase, and whether the sine may round the other way from
// the library's (see WowSine.h) in a way that changes it.
[[gnu::always_inline]] inline float wowDelayTime (float phase, float wow, float baseDelay, float jitter, bool& close)
{
    const FloatChoice sine (preciseSine (phase));
    const float inner = delayTime (sine.inner, wow, baseDelay, jitter);
    const float outer = delayTime (sine.outer, wow, baseDelay, jitter);
    close = sine.close & (inner != outer);
    return sine.upper ? outer : inner;
}

// GCC keeps to half-width vectors on AVX-512 unless told; the sine's doubles take half as many
// instructions in full width, and the lanes round the same either way.
#if defined(BRINDLE_TARGET_AVX512) && defined(__GNUC__) && !defined(__clang__)
#define BRINDLE_FULL_WIDTH __attribute__ ((target ("prefer-vector-width=512"), noinline))
#else
#define BRINDLE_FULL_WIDTH
#endif

// wowDelayTime for each lane. The flags are words, not bytes: with bytes the vectors would hold more
// lanes than the loop has.
template <int lanes>
BRINDLE_FULL_WIDTH void delayTimesOfLanes (const float* __restrict phase, const float* __restrict wow,
                                           const float* __restrict jitter, float baseDelay, float* __restrict time,
                                           std::uint32_t* __restrict close)
{
    for (int j = 0; j < lanes; ++j)
    {
        bool doubtful;
        time[j] = wowDelayTime (phase[j], wow[j], baseDelay, jitter[j], doubtful);
        close[j] = doubtful;
    }
}
} // namespace

template <int numChannels>
void ModulationRun<numChannels>::fillHeldControls (const ControlRamp& glide)
{
    // Each step would have added zero, which leaves the first step's values.
    const GlidedControls value = glide.peek();
    for (int i = 0; i < roundUpToFour (length); ++i)
    {
        wobble[i] = value.wobble;
        m.wear[i] = value.wear;
        m.drive[i] = value.drive;
        m.mix[i] = value.mix;
    }
}

// The values step stored as the glide's sums had them, each pinned to 0…1 as ControlRamp::advance pins.
template <int numChannels>
void ModulationRun<numChannels>::pinGlidedControls()
{
    for (int i = 0; i < length; ++i)
    {
        const GlidedControls pinned = ControlRamp::inRange ({ wobble[i], m.wear[i], m.mix[i], m.drive[i] });
        wobble[i] = pinned.wobble;
        m.wear[i] = pinned.wear;
        m.mix[i] = pinned.mix;
        m.drive[i] = pinned.drive;
    }
}

// Samples from … from + count − 1 of findDelayTimes (below), sample by sample.
template <int numChannels>
template <int count>
void ModulationRun<numChannels>::delayTimesBySample (int from, const ModulationCarry& carry,
                                                     std::uint8_t (&doubtful)[2][chunk::size])
{
    const float fs = carry.fs;
    const float baseDelay = carry.constants.baseDelay;
    for (int i = from; i < from + count; ++i)
    {
        const float wow = wowDepth (slowWander[i], wobble[i], fs);
        const float jitter = scrapeDepth (scrape[i], wobble[i], fs);
        for (int c = 0; c < numChannels; ++c)
        {
            bool close;
            m.delayTime[c][i] = wowDelayTime (c == 0 ? wowPhase[i] : wowPhase[i] + wowOffset[i], wow, baseDelay,
                                              jitter, close);
            doubtful[c][i] = close;
        }
        m.flutterDepth[i] = flutterDepth (fastWander[i], wobble[i]);
        if (numChannels == 2)
            m.flutterPhase[1][i] = m.flutterPhase[0][i] + flutterOffset[i];
    }
}

// The same with both channels' sines in one loop of numChannels · count lanes: for 16 samples
// alone the compiler took half-width vectors.
template <int numChannels>
template <int count>
void ModulationRun<numChannels>::delayTimesByLane (int from, const ModulationCarry& carry,
                                                   std::uint8_t (&doubtful)[2][chunk::size])
{
    const float fs = carry.fs;
    const float baseDelay = carry.constants.baseDelay;
    constexpr int lanes = numChannels * count;
    alignas (64) float phase[lanes], wow[lanes], jitter[lanes], time[lanes];
    alignas (64) std::uint32_t close[lanes];
    for (int i = 0; i < count; ++i)
    {
        const int at = from + i;
        wow[i] = wowDepth (slowWander[at], wobble[at], fs);
        jitter[i] = scrapeDepth (scrape[at], wobble[at], fs);
        phase[i] = wowPhase[at];
        if (numChannels == 2)
        {
            wow[count + i] = wow[i];
            jitter[count + i] = jitter[i];
            phase[count + i] = wowPhase[at] + wowOffset[at];
            m.flutterPhase[1][at] = m.flutterPhase[0][at] + flutterOffset[at];
        }
        m.flutterDepth[at] = flutterDepth (fastWander[at], wobble[at]);
    }
    delayTimesOfLanes<lanes> (phase, wow, jitter, baseDelay, time, close);
    for (int c = 0; c < numChannels; ++c)
    {
        std::memcpy (m.delayTime[c] + from, time + c * count, sizeof (float) * count);
        for (int i = 0; i < count; ++i)
            doubtful[c][from + i] = (std::uint8_t) close[c * count + i];
    }
}

// Plain arithmetic per sample, which the compiler runs as many samples at a time as the instruction
// set's vectors hold: the depths, the delay times from the wow sine (see WowSine.h) and the flutter.
// Where the sine may round the other way from the library's sinf and that would change the delay
// time (about one sample in a hundred), the library decides.
template <int numChannels>
void ModulationRun<numChannels>::findDelayTimes (const ModulationCarry& carry)
{
    const int padded = roundUpToFour (length);
    const float fs = carry.fs;
    const float baseDelay = carry.constants.baseDelay;
    alignas (16) std::uint8_t doubtful[2][chunk::size];
    int group = 0;
    for (; group + kGroup <= padded; group += kGroup)
        delayTimesBySample<kGroup> (group, carry, doubtful);
    for (; group < padded; group += kLastGroup)
    {
        if constexpr ((simd::lanesOf<simd::Wide>) > 4)
            delayTimesByLane<kLastGroup> (group, carry, doubtful);
        else
            delayTimesBySample<kLastGroup> (group, carry, doubtful);
    }

    // The doubtful ones looked for four flags at a time.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < padded; i += 4)
        {
            std::uint32_t flags;
            std::memcpy (&flags, doubtful[c] + i, sizeof (flags));
            if (flags == 0) [[likely]]
                continue;
            for (int j = i; j < i + 4; ++j)
                if (doubtful[c][j] != 0)
                {
                    const float phase = c == 0 ? wowPhase[j] : wowPhase[j] + wowOffset[j];
                    m.delayTime[c][j] = delayTime (std::sin (phase), wowDepth (slowWander[j], wobble[j], fs),
                                                   baseDelay, scrapeDepth (scrape[j], wobble[j], fs));
                }
        }
}

// The hiss draws, one per channel, continue from each sample's generator state.
template <int numChannels>
void ModulationRun<numChannels>::drawHiss()
{
    for (int i = 0; i < roundUpToFour (length); ++i)
    {
        std::uint32_t draws = hissStates[i];
        const float left = nextRandom (draws);
        const float right = numChannels == 2 ? nextRandom (draws) : 0.0f;
        m.hissDraw[2 * i] = left;
        m.hissDraw[2 * i + 1] = right;
    }
}

// Held unless the link is switching; the link's fade moves on by the chunk's length either way.
template <int numChannels>
void ModulationRun<numChannels>::findPhaseOffsets (ModulationCarry& carry)
{
    const OptionFade& fade = carry.wowLink;
    // As far as the delay times' groups read.
    const int padded = roundUpToGroup (length);
    if (fade.settledAt (carry.linked))
    {
        const float share = fade.share (fade.position);
        std::fill_n (wowOffset, padded, linkedOffset (kWowOffset, share));
        std::fill_n (flutterOffset, padded, linkedOffset (kFlutterOffset, share));
    }
    else
    {
        for (int i = 0; i < padded; ++i)
        {
            const float share = fade.share (fade.after (std::min (i, length - 1) + 1, carry.linked));
            wowOffset[i] = linkedOffset (kWowOffset, share);
            flutterOffset[i] = linkedOffset (kFlutterOffset, share);
        }
    }
    carry.wowLink.position = fade.after (length, carry.linked);
}

template <int numChannels>
void ModulationRun<numChannels>::finish (ModulationCarry& carry)
{
    const int n = length;
    if (gliding)
        pinGlidedControls();
    else
        fillHeldControls (carry.glide);
    for (float* values : { wobble, slowWander, fastWander, scrape, wowPhase, m.wear, m.drive, m.mix, m.flutterPhase[0] })
        padToGroup (values, n);
    for (int i = n; i < roundUpToFour (n); ++i)
        hissStates[i] = hissStates[n - 1];

    findPhaseOffsets (carry);
    findDelayTimes (carry);
    drawHiss();
}

template class ModulationRun<1>;
template class ModulationRun<2>;

} // namespace brindle::inline BRINDLE_TARGET::chunk

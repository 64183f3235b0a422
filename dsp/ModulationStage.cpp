#include "TargetPrelude.h"

#include "EngineChunk.h"
#include "ModulationDepths.h"

#include "Random.h"
#include "Simd.h"
#include "WowSine.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace brindle::inline BRINDLE_TARGET::chunk
{

namespace
{
// Second-channel oscillator offsets in radians: decorrelates a mono source fed to both sides.
constexpr float kWowOffset = 0.9f;
constexpr float kFlutterOffset = 1.9f;

void padToFour (float* values, int n)
{
    for (int i = n; i < roundUpToFour (n); ++i)
        values[i] = values[n - 1];
}
} // namespace

template <int numChannels>
void ModulationRun<numChannels>::finish (const ModulationState& state)
{
    const int n = length;
    const int padded = roundUpToFour (n);
    if (! gliding)
    {
        // Each step would have added zero, which leaves the first step's values.
        const Glide& glide = state.glide;
        for (int i = 0; i < padded; ++i)
        {
            wobble[i] = glide.wobble + glide.wobbleStep;
            m.wear[i] = glide.wear + glide.wearStep;
            m.drive[i] = glide.drive + glide.driveStep;
            m.mix[i] = glide.mix + glide.mixStep;
        }
    }
    for (float* values : { wobble, slowWander, fastWander, scrape, wowPhase, m.wear, m.drive, m.mix, m.flutterPhase[0] })
        padToFour (values, n);
    for (int i = n; i < padded; ++i)
        hissStates[i] = hissStates[n - 1];

    // Plain arithmetic per sample, which the compiler runs as many samples at a time as the
    // instruction set's vectors hold: the depths, the delay times from the wow sine (see WowSine.h)
    // with a note of those whose sine may round the other way, and the flutter.
    const float fs = state.fs;
    const float baseDelay = state.constants.baseDelay;
    alignas (16) std::uint8_t doubtful[2][chunk::size];
    for (int i = 0; i < padded; ++i)
    {
        const float wow = wowDepth (slowWander[i], wobble[i], fs);
        const float jitter = scrapeDepth (scrape[i], wobble[i], fs);
        for (int c = 0; c < numChannels; ++c)
        {
            const FloatChoice sine (preciseSine (c == 0 ? wowPhase[i] : wowPhase[i] + kWowOffset));
            const float inner = sine.inner * wow + baseDelay + jitter;
            const float outer = sine.outer * wow + baseDelay + jitter;
            m.delayTime[c][i] = sine.upper ? outer : inner;
            doubtful[c][i] = sine.close & (inner != outer);
        }
        m.flutterDepth[i] = flutterDepth (fastWander[i], wobble[i]);
        if (numChannels == 2)
            m.flutterPhase[1][i] = m.flutterPhase[0][i] + kFlutterOffset;
    }

    // The hiss draws, one per channel, continue from each sample's generator state.
    for (int i = 0; i < padded; ++i)
    {
        std::uint32_t draws = hissStates[i];
        const float left = (float) nextRandomBits (draws) * 0x1p-31f;
        const float right = numChannels == 2 ? (float) nextRandomBits (draws) * 0x1p-31f : 0.0f;
        m.hissDraw[2 * i] = left;
        m.hissDraw[2 * i + 1] = right;
    }

    // The library's sine where the rounding is in doubt (about one sample in a hundred), looked for four
    // flags at a time.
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
                    const float phase = c == 0 ? wowPhase[j] : wowPhase[j] + kWowOffset;
                    m.delayTime[c][j] = std::sin (phase) * wowDepth (slowWander[j], wobble[j], fs) + baseDelay
                                        + scrapeDepth (scrape[j], wobble[j], fs);
                }
        }
}

template class ModulationRun<1>;
template class ModulationRun<2>;

} // namespace brindle::inline BRINDLE_TARGET::chunk

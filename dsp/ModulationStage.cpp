#include "TargetPrelude.h"

#include "EngineChunk.h"
#include "ModulationDepths.h"

#include "Random.h"
#include "Simd.h"

#include <cmath>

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
    using simd::Float4;
    const int n = length;
    for (int i = 2 * n; i < 2 * roundUpToFour (n); ++i)
        hissBits[i] = 0;

    // The library's sine of the wow phase, as in every earlier version: the delay time reaches the
    // saturator, where an ulp can flip a direction. Kept for now in the delay-time arrays.
    for (int c = 0; c < numChannels; ++c)
    {
        for (int i = 0; i < n; ++i)
            m.delayTime[c][i] = std::sin (c == 0 ? wowPhase[i] : wowPhase[i] + kWowOffset);
        padToFour (m.delayTime[c], n);
    }

    for (float* values : { wobble, slowWander, fastWander, scrape, m.wear, m.drive, m.mix, m.flutterPhase[0] })
        padToFour (values, n);

    // The depths, delay times and flutter, four samples at a time.
    const float fs = state.fs;
    const Float4 baseDelay = simd::broadcast (state.constants.baseDelay);
    for (int i = 0; i < roundUpToFour (n); i += 4)
    {
        const Float4 wob = simd::load (wobble + i);
        const Float4 wow = wowDepth (simd::load (slowWander + i), wob, fs);
        const Float4 jitter = scrapeDepth (simd::load (scrape + i), wob, fs);
        for (int c = 0; c < numChannels; ++c)
            simd::store (m.delayTime[c] + i, simd::load (m.delayTime[c] + i) * wow + baseDelay + jitter);

        simd::store (m.flutterDepth + i, flutterDepth (simd::load (fastWander + i), wob));
        for (int half = 0; half < 2; ++half)
            simd::store (m.hissDraw + 2 * i + 4 * half, simd::toFloat (simd::loadInts (hissBits + 2 * i + 4 * half))
                                                            * simd::broadcast (0x1p-31f));
        if (numChannels == 2)
            simd::store (m.flutterPhase[1] + i, simd::load (m.flutterPhase[0] + i) + simd::broadcast (kFlutterOffset));
    }
}

template class ModulationRun<1>;
template class ModulationRun<2>;

} // namespace brindle::inline BRINDLE_TARGET::chunk

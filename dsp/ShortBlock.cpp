#include "TargetPrelude.h"

#include "EngineChunk.h"
#include "ModulationDepths.h"

#include "DelayLine.h"
#include "Random.h"
#include "Simd.h"
#include "VectorMath.h"

#include <array>
#include <cmath>

namespace brindle::inline BRINDLE_TARGET::chunk
{

namespace
{
using simd::Float4;

// Second-channel oscillator offsets in radians, as in the modulation stage.
constexpr float kWowOffset = 0.9f;
constexpr float kFlutterOffset = 1.9f;

// The delay line, head bump and compressor of one channel for one sample: the saturator's input.
float frontSample (Velto& engine, Velto::Channel& channel, float x, float delayTime, const BlockConstants& block,
                   const ControlRun& controls, int i)
{
    const float y = delayLineStep (channel.delay, channel.writePos, engine.delayLength, x, delayTime);
    channel.bumpState = channel.bumpState + block.aBump * (y - channel.bumpState);
    const float yb = y + controls.bumpGain[i] * channel.bumpState;
    const float level = std::abs (yb);
    const float aEnv = level > channel.envelope ? block.attackCoefficient : block.releaseCoefficient;
    channel.envelope = channel.envelope + aEnv * (level - channel.envelope);
    return yb * (1.0f / (1.0f + channel.envelope * controls.compAmount[i]));
}

// The tanh saturator with its hysteresis on one channel's four sub-samples, side by side. The
// magnetisation follows the directions in the same closed form as the block stage (b^(p+1)·s + c[p]),
// so that a stream comes out the same whatever the block sizes.
std::array<float, 4> saturateSample (Velto::Channel& channel, const std::array<float, 4>& up, float aHyst,
                                     const ControlRun& controls, int i)
{
    const float k = controls.k[i], t0 = controls.t0[i], h = controls.h[i];
    const float b = 1.0f - aHyst;
    float powers[4] = { b };
    for (int p = 1; p < 4; ++p)
        powers[p] = powers[p - 1] * b;

    alignas (16) float arguments[4];
    float previous = channel.satPrev;
    float fromZero = 0.0f;
    const float start = channel.hysteresis;
    for (int p = 0; p < 4; ++p)
    {
        const float u = k * up[(size_t) p];
        const float pull = u - previous >= 0.0f ? aHyst : 0.0f - aHyst;
        fromZero = p == 0 ? pull : b * fromZero + pull;
        arguments[p] = (u + t0) + h * (powers[p] * start + fromZero);
        previous = u;
    }
    channel.satPrev = previous;
    channel.hysteresis = powers[3] * start + fromZero;

    alignas (16) std::array<float, 4> saturated;
    simd::store (saturated.data(), simd::tanh (simd::load (arguments)) - simd::broadcast (t0));
    return saturated;
}

// Make-up, DC blocker, hiss and high-frequency loss of one channel for one sample.
float backSample (Velto::Channel& channel, float v, float hissDraw, const BlockConstants& block,
                  const ControlRun& controls, int i)
{
    const float z = v * controls.makeUp[i];
    const float d = z - channel.dcIn + 0.9995f * channel.dcOut;
    channel.dcIn = z;
    channel.dcOut = d;
    channel.hissState = channel.hissState + block.aHiss * (hissDraw - channel.hissState);
    channel.hfState = channel.hfState + controls.aHF[i] * (d + controls.hissGain[i] * channel.hissState - channel.hfState);
    return channel.hfState;
}
} // namespace

template <int numChannels>
void processShort (Velto& engine, float* const* io, int n, const BlockConstants& block, Glide& glide,
                   bool toneGlides, ControlRun& controls, int& countdown, std::uint32_t& rngState, double& sumIn,
                   double& sumOut)
{
    const float fs = engine.sampleRate;
    alignas (16) float wobble[4], wear[4], drive[4], mix[4];
    for (int i = 0; i < 4; ++i)
    {
        if (i < n)
            glide.advance();
        wobble[i] = glide.wobble;
        wear[i] = glide.wear;
        drive[i] = glide.drive;
        mix[i] = glide.mix;
    }
    if (toneGlides)
        sampleControls (block, fs, wear, drive, 4, controls);

    ModulationSources sources = ModulationSources::of (engine);
    for (int i = 0; i < n; ++i)
    {
        sources.advance (block.modulation, fs, countdown, rngState);
        float hissDraw[2];
        for (int c = 0; c < numChannels; ++c)
            hissDraw[c] = nextRandom (rngState);

        const float wow = wowDepth (sources.slowWander, wobble[i], fs);
        const float jitter = scrapeDepth (sources.scrape, wobble[i], fs);
        const float depth = flutterDepth (sources.fastWander, wobble[i]);

        alignas (16) float flutterPhase[4] = { sources.flutterPhase, sources.flutterPhase + kFlutterOffset, 0.0f, 0.0f };
        float s[2];
        for (int c = 0; c < numChannels; ++c)
        {
            const float phiW = c == 0 ? sources.wowPhase : sources.wowPhase + kWowOffset;
            const float delayTime = std::sin (phiW) * wow + block.modulation.baseDelay + jitter;
            const float x = io[c][i];
            sumIn += (double) x * (double) x;
            s[c] = frontSample (engine, engine.ch[(size_t) c], x, delayTime, block, controls, i);
        }

        // Both channels' oversampling filters run together, so their chains of additions overlap.
        std::array<float, 4> sub[2];
        float wet[2];
        if constexpr (numChannels == 2)
            OS4::upsample (engine.ch[0].os, s[0], engine.ch[1].os, s[1], sub);
        else
            sub[0] = engine.ch[0].os.upsample (s[0]);
        for (int c = 0; c < numChannels; ++c)
            sub[c] = saturateSample (engine.ch[(size_t) c], sub[c], block.aHyst, controls, i);
        if constexpr (numChannels == 2)
            OS4::downsample (engine.ch[0].os, sub[0], engine.ch[1].os, sub[1], wet);
        else
            wet[0] = engine.ch[0].os.downsample (sub[0]);
        for (int c = 0; c < numChannels; ++c)
            wet[c] = backSample (engine.ch[(size_t) c], wet[c], hissDraw[c], block, controls, i);

        alignas (16) float flutter[4];
        simd::store (flutter, simd::broadcast (1.0f) + simd::broadcast (depth) * simd::sin (simd::load (flutterPhase)));
        for (int c = 0; c < numChannels; ++c)
        {
            const float out = io[c][i] * (1.0f - mix[i]) + mix[i] * wet[c] * flutter[c];
            io[c][i] = out;
            sumOut += (double) out * (double) out;
        }
    }
    sources.storeInto (engine);
}

template void processShort<1> (Velto&, float* const*, int, const BlockConstants&, Glide&, bool, ControlRun&, int&,
                               std::uint32_t&, double&, double&);
template void processShort<2> (Velto&, float* const*, int, const BlockConstants&, Glide&, bool, ControlRun&, int&,
                               std::uint32_t&, double&, double&);

} // namespace brindle::inline BRINDLE_TARGET::chunk

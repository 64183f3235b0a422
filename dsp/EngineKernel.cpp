#include "TargetPrelude.h"

#include "EngineChunk.h"

namespace brindle::inline BRINDLE_TARGET
{

namespace
{
template <int numChannels>
void processChunks (Velto& engine, float* const* io, int numSamples, const BlockConstants& block, Glide& glide,
                    int& countdown, std::uint32_t& rngState, double& sumIn, double& sumOut)
{
    // Wear and drive holding still for the block make every tone value a constant.
    const bool toneGlides = glide.toneMoves();
    ControlRun controls;
    if (! toneGlides)
        controls.fill (sampleControls (block, engine.sampleRate, glide.wear + glide.wearStep, 0.0f,
                                       glide.drive + glide.driveStep),
                       chunk::roundUpToFour (std::min (numSamples, chunk::size)));

    if (numSamples < 4)
    {
        chunk::processShort<numChannels> (engine, io, numSamples, block, glide, toneGlides, controls, countdown,
                                          rngState, sumIn, sumOut);
        return;
    }

    chunk::ModulationState state { glide,          ModulationSources::of (engine), block.modulation,
                                   engine.sampleRate, countdown,                     rngState };
    const OS4Coefficients coefficients[2] = { OS4Coefficients (engine.ch[0].os),
                                              OS4Coefficients (engine.ch[numChannels - 1].os) };

    // Each chunk's modulation is stepped while the chunk before finishes (the first on its own).
    chunk::Modulation modulation[2];
    std::optional<chunk::ModulationRun<numChannels>> run;
    run.emplace (modulation[0], std::min (chunk::size, numSamples), state.glide);
    for (int i = 0; i < run->samples(); ++i)
        run->step (state, i);
    run->finish (state);

    for (int offset = 0, k = 0; offset < numSamples; offset += chunk::size, ++k)
    {
        const int n = std::min (chunk::size, numSamples - offset);
        float* const chunkIo[2] = { io[0] + offset, numChannels == 2 ? io[1] + offset : nullptr };
        const chunk::Modulation& m = modulation[k & 1];
        if (toneGlides)
            sampleControls (block, engine.sampleRate, m.wear, m.drive, chunk::roundUpToFour (n), controls);

        chunk::Work work;
        chunk::tapeFront<numChannels> (engine, chunkIo, n, block, controls, m, work, sumIn);
        for (int c = 0; c < numChannels; ++c)
            upsampleBlock (engine.ch[(size_t) c].os, work.base[c], n, work.sub[c], coefficients[c]);
        chunk::saturate<numChannels> (engine, n, block.aHyst, controls, work);
        for (int c = 0; c < numChannels; ++c)
            downsampleBlock (engine.ch[(size_t) c].os, work.sub[c], n, work.base[c], coefficients[c]);

        const int following = std::min (chunk::size, numSamples - offset - n);
        if (following > 0)
            run.emplace (modulation[(k + 1) & 1], following, state.glide);
        chunk::tapeBack<numChannels> (engine, chunkIo, n, block, controls, m, work, sumOut,
                                      following > 0 ? &*run : nullptr, state);
        if (following > 0)
            run->finish (state);
    }

    state.sources.storeInto (engine);
    countdown = state.countdown;
    rngState = state.rng;
}
} // namespace

} // namespace brindle::inline BRINDLE_TARGET

namespace brindle
{
// This copy's entry points, under the name Dispatch looks them up by.
#if defined(BRINDLE_TARGET_AVX512)
extern const EngineKernels avx512Kernels
#elif defined(BRINDLE_TARGET_AVX2)
extern const EngineKernels avx2Kernels
#else
extern const EngineKernels baselineKernels
#endif
    = { BRINDLE_TARGET::processChunks<1>, BRINDLE_TARGET::processChunks<2> };
} // namespace brindle

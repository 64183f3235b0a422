/*
 * Runs one block through the engine's stages in chunks of at most chunk::size samples, in the
 * instruction set this copy is compiled for. processChunks splits the block, keeps the
 * modulation's sources, countdown, generator and wow link in a carry, and alternates two
 * modulation runs so that each chunk's modulation is stepped while the chunk before it finishes
 * its back stage. processChunk takes one chunk through the front stage, the optional aligned dry
 * copy, upsampling, saturation, downsampling and the back stage, in that order, through the shared
 * Work buffers. The carry is written back to the state after the last chunk.
 */
#include "TargetPrelude.h"

#include "AlignedDry.h"
#include "EngineChunk.h"

namespace brindle::inline BRINDLE_TARGET
{

namespace
{
// One chunk through the stages after the modulation; the next chunk's modulation steps run alongside
// its last stage when `next` is given.
template <int numChannels>
void processChunk (EngineState& state, float* const* io, int n, const BlockConstants& block, bool toneGlides,
                   ControlRun& controls, const chunk::Modulation& m, const OS4Coefficients (&coefficients)[2],
                   chunk::ModulationRun<numChannels>* next, chunk::ModulationCarry& carry, double& sumIn,
                   double& sumOut)
{
    Channels& channels = state.channels;
    // When wear or drive moves, the tone controls are sampled anew for each chunk, over n rounded
    // up to a whole group of four (n = 10 gives 12).
    if (toneGlides)
        sampleControls (block, state.sampleRate, m.wear, m.drive, roundUpToFour (n), controls);

    chunk::Work work;
    chunk::tapeFront<numChannels> (channels, io, n, block, controls, m, work, sumIn);
    // The aligned dry copy is filled only when the studio asks for it, and work records that
    // choice for the stages that follow.
    work.dryAligned = state.studio.dryAligning();
    if (work.dryAligned)
    {
        float* const dry[2] = { work.dry[0], work.dry[1] };
        fillAlignedDry (channels, io, numChannels, n, state.studio, dry);
    }
    for (int c = 0; c < numChannels; ++c)
        upsampleBlock (channels[(size_t) c].oversampler, work.base[c], n, work.sub[c], coefficients[c]);
    chunk::saturate<numChannels> (channels, n, block.aHyst, controls, work);
    OS4* const oversamplers[2] = { &channels[0].oversampler, &channels[1].oversampler };
    OS4::Streams* const streams[2] = { &work.sub[0], &work.sub[1] };
    float* const decimated[2] = { work.base[0], work.base[1] };
    // Both channels are decimated with the first channel's coefficients, as processChunks builds
    // the two sets alike.
    downsampleBlocks (oversamplers, streams, numChannels, n, decimated, coefficients[0]);
    chunk::tapeBack<numChannels> (channels, io, n, block, controls, m, work, sumOut, next, carry);
}

template <int numChannels>
void processChunks (EngineState& state, float* const* io, int numSamples, const BlockConstants& block,
                    const SampleControls* heldTone, const ControlRamp& ramp, double& sumIn, double& sumOut)
{
    ControlRamp glide = ramp;
    // A null heldTone means wear or drive moves, so each chunk samples its own tone controls.
    const bool toneGlides = heldTone == nullptr;
    ControlRun controls;
    // Held tone values are filled once, for the longest chunk rounded up to four, and serve every
    // chunk unchanged.
    if (! toneGlides)
        controls.fill (*heldTone, roundUpToFour (std::min (numSamples, chunk::size)));

    ModulationState& modulation = state.modulation;
    chunk::ModulationCarry carry { glide,           modulation.sources,         block.modulation,
                                   state.sampleRate, modulation.wanderCountdown, modulation.rng,
                                   state.studio.wowLink, state.studio.options.linkedWow };
    // Both channels' oversamplers are designed alike (Velto::prepare).
    const OS4Coefficients coefficients[2] = { OS4Coefficients (state.channels[0].oversampler),
                                              OS4Coefficients (state.channels[numChannels - 1].oversampler) };

    // Each chunk's modulation is stepped while the chunk before finishes (the first on its own). The
    // runs take turns; they are built once, since building one in place per chunk cleared its arrays.
    chunk::Modulation modulations[2];
    using Run = chunk::ModulationRun<numChannels>;
    // Chunk k uses modulations[k & 1], which runs[k & 1] fills; the first chunk's run is begun,
    // stepped sample by sample and finished here, before any chunk is processed.
    Run runs[2] = { Run (modulations[0]), Run (modulations[1]) };
    runs[0].begin (std::min (chunk::size, numSamples), carry.glide);
    for (int i = 0; i < runs[0].samples(); ++i)
        runs[0].step (carry, i);
    runs[0].finish (carry);

    for (int offset = 0, k = 0; offset < numSamples; offset += chunk::size, ++k)
    {
        const int n = std::min (chunk::size, numSamples - offset);
        float* const chunkIo[2] = { io[0] + offset, numChannels == 2 ? io[1] + offset : nullptr };
        // This is the size of the next chunk, or 0 on the last. For example, with 300 samples and
        // a chunk size of 128, the chunks of 128, 128 and 44 see 128, 44 and 0.
        const int following = std::min (chunk::size, numSamples - offset - n);
        Run& next = runs[(k + 1) & 1];
        // The next run is begun before processChunk, which steps it alongside the back stage, and
        // finished after it; no run is prepared after the last chunk.
        if (following > 0)
            next.begin (following, carry.glide);
        processChunk<numChannels> (state, chunkIo, n, block, toneGlides, controls, modulations[k & 1], coefficients,
                                   following > 0 ? &next : nullptr, carry, sumIn, sumOut);
        if (following > 0)
            next.finish (carry);
    }

    // The advanced sources, countdown, generator and wow link go back into the state, so the next
    // block continues where this one ended.
    modulation.sources = carry.sources;
    modulation.wanderCountdown = carry.countdown;
    modulation.rng = carry.rng;
    state.studio.wowLink = carry.wowLink;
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
    = { { BRINDLE_TARGET::processChunks<1>, BRINDLE_TARGET::processChunks<2> },
        { BRINDLE_TARGET::shortblock::processShort<1>, BRINDLE_TARGET::shortblock::processShort<2> } };
} // namespace brindle

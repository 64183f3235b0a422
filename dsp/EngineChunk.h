#pragma once

#include "Modulation.h"
#include "OS4.h"
#include "TapeControls.h"
#include "Velto.h"

#include <cstdint>

// The engine runs a block in chunks of up to `chunk::size` samples, stage by stage: the serial parts
// (random draws, recursive filters, the hysteresis) one sample at a time, with both channels side by
// side in vector lanes where they run the same recursion; the delay-line reads, the oversampling
// filters and the tanh four samples at a time. Everything up to the saturator's direction decision
// is computed exactly as one sample at a time would, because a flipped direction would be audible;
// behind it only the vectorised tanh and flutter sine differ, by a few ulp.
namespace brindle::chunk
{

constexpr int size = OS4::maxBlock;

inline int roundUpToFour (int n)
{
    return (n + 3) & ~3;
}

// The four controls gliding linearly across a block by repeated addition.
struct Glide
{
    float wobble, wear, mix, drive;
    float wobbleStep, wearStep, mixStep, driveStep;

    void advance()
    {
        wobble += wobbleStep;
        wear += wearStep;
        mix += mixStep;
        drive += driveStep;
    }
};

// What the modulation stage hands to the later ones, per sample (and channel). Arrays that vector
// passes read are padded to a multiple of four by repeating the last sample.
struct Modulation
{
    alignas (16) float wear[size];
    alignas (16) float drive[size];
    alignas (16) float mix[size];
    alignas (16) float delayTime[2][size];
    alignas (16) float flutterDepth[size];
    alignas (16) float flutterPhase[2][size];
    alignas (16) float hissDraw[2 * size]; // interleaved: channel c of sample i at 2i + c
};

// Working arrays of a chunk.
struct Work
{
    OS4::Streams sub[2];             // per channel: upsampled, then saturated
    alignas (16) float base[2][size]; // per channel: compressor output, then the decimated saturator output
};

// Advances the glide and the modulation through n samples: delay times, flutter, hiss draws.
template <int numChannels>
void modulate (Velto& engine, const ModulationConstants& constants, Glide& glide, int n, int& countdown,
               std::uint32_t& rngState, Modulation& m);

// Delay line, head bump and wear compressor: the saturator's input in work.base.
template <int numChannels>
void tapeFront (Velto& engine, float* const* io, int n, const BlockConstants& block, const ControlRun& controls,
                const Modulation& m, Work& work, double& sumIn);

// The tanh saturator with its hysteresis term, in place on the upsampled streams.
template <int numChannels>
void saturate (Velto& engine, int n, float aHyst, const ControlRun& controls, Work& work);

// Make-up, DC blocker, hiss, high-frequency loss, flutter and the dry/wet mix, written to io.
template <int numChannels>
void tapeBack (Velto& engine, float* const* io, int n, const BlockConstants& block, const ControlRun& controls,
               const Modulation& m, Work& work, double& sumOut);

// The whole chain sample by sample for blocks shorter than four samples, where the stages' set-up
// would outweigh their work; the same results as the stages.
template <int numChannels>
void processShort (Velto& engine, float* const* io, int n, const BlockConstants& block, Glide& glide,
                   bool toneGlides, ControlRun& controls, int& countdown, std::uint32_t& rngState, double& sumIn,
                   double& sumOut);

} // namespace brindle::chunk

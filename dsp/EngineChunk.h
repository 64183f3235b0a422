#pragma once

#include "ControlRamp.h"
#include "EngineState.h"
#include "Modulation.h"
#include "OS4.h"
#include "OS4Blocks.h"
#include "Random.h"
#include "TapeControls.h"

#include <cstdint>

// The engine runs a block in chunks of up to `chunk::size` samples, stage by stage: the serial parts
// (random draws, recursive filters, the hysteresis) one sample at a time, with both channels side by
// side in vector lanes where they run the same recursion; the delay-line reads four samples at a time,
// the oversampling filters and the tanh as many as the widest vector of the instruction set holds.
// Every stage calls the effects' own steps (HeadBump.h, Hiss.h, …). Everything up to the saturator's
// direction decision is computed exactly as one sample at a time would, because a flipped direction
// would be audible; behind it only the vectorised tanh and flutter sine differ, by a few ulp.
namespace brindle::inline BRINDLE_TARGET
{

// Vectorised sampleControls while wear or drive glides, for wear[i] and drive[i], i < n, n a
// multiple of four up to maxLength. Everything ahead of the saturator's direction decision comes
// out bit for bit as from sampleControls (the drive gain too, see DriveGain.h); the tone values use
// the vectorised exp, pow and tanh, within a few ulp of it.
void sampleControls (const BlockConstants& block, float fs, const float* wear, const float* drive, int n,
                     ControlRun& out);

namespace chunk
{

constexpr int size = OS4::maxBlock;

// What the modulation stage hands to the later ones, per sample (and channel). Arrays that vector
// passes read are padded to a multiple of four (the modulation's own to the widest vector) by repeating
// the last sample.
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
    alignas (16) float dry[2][size];  // per channel: the aligned dry signal, when dryAligned
    bool dryAligned = false;          // otherwise the dry signal is the input itself
};

// What the modulation carries from sample to sample within a block: kept by value in the loops that
// advance it, so that none of it goes through memory on every sample.
struct ModulationCarry
{
    ControlRamp glide;
    ModulationSources sources;
    ModulationConstants constants;
    float fs;
    int countdown;
    std::uint32_t rng;
    OptionFade wowLink; // moved on by each run's finish
    bool linked;
};

// The modulation of one chunk: advanced sample by sample (in a loop of its own, or alongside the
// previous chunk's last stage, whose serial work it overlaps), then finished four samples at a time.
template <int numChannels>
class ModulationRun
{
public:
    // Its chunks go into m.
    explicit ModulationRun (Modulation& m)
        : m (m)
    {
    }

    // A chunk of n samples. Controls that hold still need no stepping: finish fills them in.
    void begin (int n, const ControlRamp& glide)
    {
        length = n;
        gliding = glide.moves();
    }

    int samples() const { return length; }

    // Sample i: glide, random draws (wander target when due, fast wander, scrape; the hiss draws,
    // one per channel, follow in finish from the generator's state kept here) and the filtered sources.
    void step (ModulationCarry& carry, int i)
    {
        if (gliding)
        {
            // Pinned to the range in finish, many samples at a time.
            carry.glide.move();
            const GlidedControls& value = carry.glide.value;
            wobble[i] = value.wobble;
            m.wear[i] = value.wear;
            m.drive[i] = value.drive;
            m.mix[i] = value.mix;
        }

        // The draws come from a copy of the generator; the next sample's state comes straight from
        // this one's by a jump, so the chain of dependent draws does not run from sample to sample.
        // A sample that renews the wander target draws once more and carries its state on the slow way.
        ModulationSources& sources = carry.sources;
        const std::uint32_t before = carry.rng;
        const bool renewal = carry.countdown < 2;
        std::uint32_t draws = before;
        sources.advance (carry.constants, carry.fs, carry.countdown, draws);
        hissStates[i] = draws;
        if (renewal) [[unlikely]]
        {
            for (int c = 0; c < numChannels; ++c)
                nextRandomBits (draws);
            carry.rng = draws;
        }
        else
        {
            carry.rng = randomJump<2 + numChannels> (before);
        }

        slowWander[i] = sources.slowWander;
        fastWander[i] = sources.fastWander;
        scrape[i] = sources.scrape;
        wowPhase[i] = sources.wowPhase;
        m.flutterPhase[0][i] = sources.flutterPhase;
    }

    // After the chunk's steps: the wow sine, the depths, delay times, flutter and hiss draws.
    void finish (ModulationCarry& carry);

private:
    Modulation& m;
    int length = 0;
    bool gliding = false;
    alignas (16) float wobble[chunk::size];
    alignas (16) float slowWander[chunk::size];
    alignas (16) float fastWander[chunk::size];
    alignas (16) float scrape[chunk::size];
    alignas (16) float wowPhase[chunk::size];
    alignas (16) std::uint32_t hissStates[chunk::size];
    // The second channel's phase offsets, less as the channels are linked.
    alignas (16) float wowOffset[chunk::size];
    alignas (16) float flutterOffset[chunk::size];

    void fillHeldControls (const ControlRamp& glide);
    void findPhaseOffsets (ModulationCarry& carry);
    void pinGlidedControls();
    void findDelayTimes (const ModulationCarry& carry);
    template <int count>
    void delayTimesBySample (int from, const ModulationCarry& carry, std::uint8_t (&doubtful)[2][chunk::size]);
    template <int count>
    void delayTimesByLane (int from, const ModulationCarry& carry, std::uint8_t (&doubtful)[2][chunk::size]);
    void drawHiss();
};

// Delay line, head bump and wear compressor: the saturator's input in work.base.
template <int numChannels>
void tapeFront (Channels& channels, float* const* io, int n, const BlockConstants& block, const ControlRun& controls,
                const Modulation& m, Work& work, double& sumIn);

// The tanh saturator with its hysteresis term, in place on the upsampled streams.
template <int numChannels>
void saturate (Channels& channels, int n, float aHyst, const ControlRun& controls, Work& work);

// Make-up, DC blocker, hiss, high-frequency loss, flutter and the dry/wet mix, written to io. When
// `next` is given, its steps run alongside, four samples per group of this chunk.
template <int numChannels>
void tapeBack (Channels& channels, float* const* io, int n, const BlockConstants& block, const ControlRun& controls,
               const Modulation& m, Work& work, double& sumOut, ModulationRun<numChannels>* next,
               ModulationCarry& carry);

} // namespace chunk

namespace shortblock
{
// The whole chain sample by sample for blocks shorter than four samples (ShortBlock.cpp).
template <int numChannels>
void processShort (EngineState& state, float* const* io, int n, const BlockConstants& block,
                   const SampleControls* heldTone, const ControlRamp& ramp, double& sumIn, double& sumOut);
} // namespace shortblock

} // namespace brindle::inline BRINDLE_TARGET

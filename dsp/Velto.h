#pragma once

#include "BlockValues.h"
#include "ControlRamp.h"
#include "Dispatch.h"
#include "EngineState.h"

namespace brindle
{

// The cassette signal chain: modulated delay (wobble), head bump, wear compressor, ×4 oversampled
// saturator with hysteresis, DC blocker, hiss, high-frequency loss, flutter and a dry/wet mix.
// The caller sets the controls before each block; they glide linearly across the block.
class Velto
{
public:
    using Controls = brindle::Controls;

    // The input and output RMS of the last block, 1.0 = full scale.
    struct Levels
    {
        float input = 0.0f;
        float output = 0.0f;
    };

    // The values the coming block glides to.
    Controls controls;

    // Set before a block like the controls; a change fades in over the coming samples.
    StudioOptions options;

    // Sizes the delay lines, designs the oversamplers and clears all signal state. Keeps the
    // random generator, the controls and the options (which take effect at once, with no fade).
    void prepare (double newSampleRate);

    // Clears all signal state as prepare does, without sizing or designing anything (so it never
    // allocates). Keeps the random generator, the controls and the options.
    void reset();

    // In place; a null right pointer means mono, and so does a right pointer equal to the left one
    // (one buffer is one signal). Otherwise the two buffers must not overlap.
    void process (float* left, float* right, int numSamples);

    Levels levels() const;

    // For tests and measurements.
    const EngineState& state() const { return engineState; }

    // Runs the hot stages on `set` from now on, if the processor has it (false, and no change, if
    // not). Every set gives the same samples to within a few ulp; this is for tests and measurements.
    bool useInstructionSet (InstructionSet set);

private:
    EngineState engineState;
    BlockValues blockValues;
    // The last block's sums of squares; its levels are worked out only when asked for, so that the
    // square roots stay off the end of every block.
    struct SumsOfSquares
    {
        double in = 0.0;
        double out = 0.0;
        int count = 0; // samples of all channels
    };
    SumsOfSquares lastSums;
    // Which compiled copy of the hot stages runs (the widest the processor has, chosen once here).
    const EngineKernels* kernels = &kernelsFor (widestInstructionSet());

    void restartNonFiniteChannels (float* const* io, int numChannels, int n, double& sumOut);
};

} // namespace brindle

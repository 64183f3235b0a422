#pragma once

#include "Dispatch.h"
#include "OS4.h"

#include <array>
#include <cstdint>
#include <vector>

namespace brindle
{

// The cassette signal chain: modulated delay (wobble), head bump, wear compressor, ×4 oversampled
// saturator with hysteresis, DC blocker, hiss, high-frequency loss, flutter and a dry/wet mix.
// The caller writes the five controls before each block; they glide linearly across the block.
struct Velto
{
    struct Channel
    {
        std::vector<float> delay;
        int writePos = 0;
        float hfState = 0.0f;
        float bumpState = 0.0f;
        float envelope = 0.0f;
        float hissState = 0.0f;
        float dcIn = 0.0f;
        float dcOut = 0.0f;
        float satPrev = 0.0f;
        float hysteresis = 0.0f;
        OS4 os;
    };

    float sampleRate = 48000.0f;
    int delayLength = 5760;
    int tape = 0;
    float wobble = 0.25f;
    float wear = 0.3f;
    float mix = 1.0f;
    float drive = 0.0f;
    float wowPhase = 0.0f;
    float flutterPhase = 0.0f;
    float slowWander = 0.0f;
    float fastWander = 0.0f;
    float wanderTarget = 0.0f;
    int wanderCountdown = 0;
    float scrape = 0.0f;
    float lastWobble = -1.0f, lastWear = -1.0f, lastMix = -1.0f, lastDrive = -1.0f;
    std::uint32_t rng = 0x5EED1234u;
    float rmsIn = 0.0f;
    float rmsOut = 0.0f;
    std::array<Channel, 2> ch {};
    // Which compiled copy of the hot stages runs: the widest the processor has, chosen once here.
    InstructionSet instructionSet = widestInstructionSet();

    // Sizes the delay lines, designs the oversamplers and clears all signal state. Keeps the
    // random generator and the controls.
    void prepare (double newSampleRate);

    // In place; a null right pointer means mono, and so does a right pointer equal to the left one
    // (one buffer is one signal). Otherwise the two buffers must not overlap. Leaves the block's input
    // and output RMS in rmsIn and rmsOut.
    void process (float* left, float* right, int numSamples);

    // Runs the hot stages on `set` from now on, if the processor has it (false, and no change, if
    // not). Every set gives the same samples to within a few ulp; this is for tests and measurements.
    bool useInstructionSet (InstructionSet set);
};

} // namespace brindle

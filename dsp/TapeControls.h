#pragma once

#include "Modulation.h"
#include "OS4.h"

namespace brindle
{

// Values fixed for a whole block: rate-dependent coefficients and the formulation's factors.
struct BlockConstants
{
    float attackCoefficient;  // of the wear compressor's level detector
    float releaseCoefficient;
    float aBump;              // head bump's low-pass
    float aHiss;              // hiss shaping
    float aHyst;              // magnetisation smoothing, at the oversampled rate
    float driveMul;           // the formulation's saturator gain factor
    float hfMul;              // its high-frequency-loss cutoff factor
    float coercivity;         // its hysteresis depth factor
    ModulationConstants modulation;
};

// `tape` outside 0…2 is pinned to the nearest formulation.
BlockConstants blockConstants (float fs, int tape);

// Tone and saturation values of one sample, from that sample's glided controls.
struct SampleControls
{
    float aHF;        // high-frequency-loss low-pass coefficient
    float g;          // saturator gain factor
    float t0;         // bias that makes the curve asymmetric
    float slope;      // small-signal slope of the biased curve
    float dg;         // drive gain, 0 to +12 dB
    float makeUp;
    float compAmount;
    float bumpGain;
    float hissGain;
    float k;          // saturator input gain
    float h;          // hysteresis depth
    float dryGain;
};

SampleControls sampleControls (const BlockConstants& block, float fs, float wear, float mix, float drive);

// The wear- and drive-dependent values of SampleControls for a run of samples, one array each.
struct ControlRun
{
    static constexpr int maxLength = OS4::maxBlock;

    alignas (16) float aHF[maxLength];
    alignas (16) float t0[maxLength];
    alignas (16) float makeUp[maxLength];
    alignas (16) float compAmount[maxLength];
    alignas (16) float bumpGain[maxLength];
    alignas (16) float hissGain[maxLength];
    alignas (16) float k[maxLength];
    alignas (16) float h[maxLength];

    // Whether every sample of the run has the same values, as after fill.
    bool constant = false;

    // The first `length` samples of the run get the same values.
    void fill (const SampleControls& c, int length);
};

} // namespace brindle

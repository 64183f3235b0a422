#pragma once

#include "Modulation.h"
#include "OS4.h"

namespace brindle
{

// Values fixed for a whole block: rate-dependent coefficients and the formulation's factors.
struct BlockConstants
{
    float attackExponent;  // of the wear compressor's level detector
    float releaseExponent;
    float attackCoefficient;  // 1 − e^exponent, the same every sample
    float releaseCoefficient;
    float aBump;           // 110 Hz low-pass feeding the head bump
    float aHiss;           // 2 kHz low-pass shaping the hiss
    float aHyst;           // 1500 Hz smoothing of the magnetisation, at the oversampled rate
    float driveMul;
    float hfMul;
    float coerc;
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

// 2200 Hz / 15000 Hz: the HF-loss cutoff falls exponentially from 15 kHz (wear 0) to 2.2 kHz (wear 1).
inline constexpr float kHfRatio = 2200.0f / 15000.0f;

// 0 to +12 dB for drive 0 to 1, by the library's pow.
float driveGain (float drive);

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

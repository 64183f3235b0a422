#pragma once

#include "Modulation.h"

namespace brindle
{

// Values fixed for a whole block: rate-dependent coefficients and the formulation's factors.
struct BlockConstants
{
    float attackExponent;  // exponentiated per sample by the wear compressor
    float releaseExponent;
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

} // namespace brindle

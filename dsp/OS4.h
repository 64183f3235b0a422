#pragma once

#include <array>

namespace brindle
{

// Fixed ×4 polyphase resampler around the tape saturator. One 64-tap prototype low-pass serves
// both directions: its four 16-tap phases interpolate, the full filter decimates.
struct OS4
{
    float h[64] {};
    float poly[4][16] {};
    float upHistory[16] {};
    int upPos = 0;
    float downHistory[64] {};
    int downPos = 0;

    // fs is the oversampled rate, fc the cutoff, both in Hz. Also clears both histories.
    void design (double fs, double fc);

    // One base-rate sample in, four oversampled values out, earliest first.
    std::array<float, 4> upsample (float x);

    // Four processed oversampled values in, earliest first; one base-rate sample out.
    float downsample (const std::array<float, 4>& o);
};

} // namespace brindle

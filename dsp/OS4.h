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
    // poly by tap: the four phases of tap m side by side, as the single-sample step reads them.
    alignas (16) float polyByTap[16][4] {};
    // poly[j / 16][j % 16] and h[j] each in four lanes, for block filters whose vectors load them
    // cheaper than they broadcast them (OS4Blocks.h).
    alignas (16) float spreadPoly[64][4] {};
    alignas (16) float spreadH[64][4] {};
    float upHistory[16] {};
    int upPos = 0;
    float downHistory[64] {};
    int downPos = 0;

    // Most base-rate samples one block call takes; a multiple of four.
    static constexpr int maxBlock = 64;
    // Slots in front of each stream of `Streams` for the decimator's history.
    static constexpr int historyLength = 16;
    // Interpolation and decimation together delay the signal by 63 oversampled samples, which with
    // the decimator keeping the newest of each four is this many base-rate samples.
    static constexpr int delaySamples = 15;

    // One block of oversampled values, one stream per sub-sample phase: sub-sample p of base sample
    // i is at(p)[i]. Blocks are processed four base samples at a time, so a block's streams carry
    // values up to the next multiple of four.
    struct Streams
    {
        alignas (16) float phase[4][historyLength + maxBlock];

        float* at (int p) { return phase[p] + historyLength; }
        const float* at (int p) const { return phase[p] + historyLength; }
    };

    // fs is the oversampled rate, fc the cutoff, both in Hz. Also clears both histories.
    void design (double fs, double fc);

    // One base-rate sample in, four oversampled values out, earliest first.
    std::array<float, 4> upsample (float x);

    // Four processed oversampled values in, earliest first; one base-rate sample out.
    float downsample (const std::array<float, 4>& o);

    // Two instances (the two channels of a sample) stepped together: the same results as single calls,
    // with their chains of additions overlapping.
    static void upsample (OS4& first, float x0, OS4& second, float x1, std::array<float, 4> (&y)[2]);
    static void downsample (OS4& first, const std::array<float, 4>& o0, OS4& second, const std::array<float, 4>& o1,
                            float (&out)[2]);
};

} // namespace brindle

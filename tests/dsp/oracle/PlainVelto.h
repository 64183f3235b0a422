#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The tape engine as first written: one sample at a time, every coefficient recomputed per sample,
// scalar filters over ring buffers. Frozen here as the reference the optimised engine in dsp/ must
// keep matching; do not optimise it.
namespace oracle
{

struct PlainOS4
{
    float h[64] {};
    float poly[4][16] {};
    float upHistory[16] {};
    int upPos = 0;
    float downHistory[64] {};
    int downPos = 0;

    void design (double fs, double fc);
    std::array<float, 4> upsample (float x);
    float downsample (const std::array<float, 4>& o);
};

struct PlainVelto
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
        PlainOS4 os;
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

    // Engineers' options: the dry path delayed by the wet path's base delay, and one wow and flutter
    // phase for both channels. A switch moves over alignLength (10 ms) or linkLength (50 ms) samples,
    // one step per sample; prepare puts them at their ends.
    bool alignDry = false;
    bool linkedWow = false;
    int alignPosition = 0, alignLength = 480;
    int linkPosition = 0, linkLength = 2400;

    void prepare (double newSampleRate);
    void process (float* left, float* right, int numSamples);
};

} // namespace oracle

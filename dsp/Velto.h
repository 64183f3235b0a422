#pragma once
namespace brindle
{
struct Velto
{
    float wobble = 0.25f, wear = 0.3f, mix = 1.0f, drive = 0.0f;
    int tape = 0;
    float rmsIn = 0.0f, rmsOut = 0.0f;
    void prepare (double sampleRate);
    void process (float* left, float* right, int numSamples);
};
}

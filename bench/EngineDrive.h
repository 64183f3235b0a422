#pragma once

#include "FlushDenormals.h"
#include "Random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

// What the speed comparison feeds both engines: a program-like signal, fixed control scenarios and
// a render loop that is the same for the plain and the fast engine.
namespace enginedrive
{

struct Scenario
{
    const char* name;
    double rate;
    bool stereo;
    bool glide;    // move all four controls every block
    int blockSize; // samples per process call
};

// A second of signal a mixing engineer might send through: a chord plus some noise.
inline std::vector<float> programSignal (double rate, std::uint32_t seed)
{
    std::vector<float> v ((size_t) rate);
    for (size_t i = 0; i < v.size(); ++i)
    {
        const double t = (double) i / rate;
        double x = 0.0;
        for (double hz : { 110.0, 220.0, 277.18, 329.63 })
            x += 0.12 * std::sin (2.0 * std::numbers::pi * hz * t);
        v[i] = (float) x + 0.05f * brindle::nextRandom (seed);
    }
    return v;
}

// The shipped engine takes its controls as one value, the plain one as members.
template <typename Engine>
void setControls (Engine& engine, float wobble, float wear, float mix, float drive)
{
    if constexpr (requires { engine.controls; })
    {
        engine.controls.wobble = wobble;
        engine.controls.wear = wear;
        engine.controls.mix = mix;
        engine.controls.drive = drive;
    }
    else
    {
        engine.wobble = wobble;
        engine.wear = wear;
        engine.mix = mix;
        engine.drive = drive;
    }
}

// Renders `frames` sample frames through an engine, looping the source, in calls of the scenario's
// block size; the working buffers are reused, so nothing allocates inside.
template <typename Engine>
struct Renderer
{
    Scenario scenario;
    Engine engine;
    std::vector<float> sourceLeft, sourceRight, left, right;
    size_t position = 0;
    bool flip = false;

    explicit Renderer (const Scenario& s)
        : scenario (s), sourceLeft (programSignal (s.rate, 1)), sourceRight (programSignal (s.rate, 2))
    {
        engine.prepare (s.rate);
        left.resize ((size_t) s.blockSize);
        right.resize ((size_t) s.blockSize);
    }

    void block()
    {
        const size_t n = (size_t) scenario.blockSize;
        if (position + n > sourceLeft.size())
            position = 0;
        std::copy_n (sourceLeft.begin() + (long) position, n, left.begin());
        std::copy_n (sourceRight.begin() + (long) position, n, right.begin());
        position += n;

        if (scenario.glide)
        {
            flip = ! flip;
            setControls (engine, flip ? 0.6f : 0.2f, flip ? 0.7f : 0.3f, flip ? 0.8f : 1.0f, flip ? 0.5f : 0.0f);
        }
        engine.process (left.data(), scenario.stereo ? right.data() : nullptr, scenario.blockSize);
    }

    void render (long frames)
    {
        for (long done = 0; done < frames; done += scenario.blockSize)
            block();
    }
};

} // namespace enginedrive

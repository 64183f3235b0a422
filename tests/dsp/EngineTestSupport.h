#pragma once

#include "Random.h"
#include "Velto.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace enginetest
{

using Controls = brindle::Controls;

inline void setControls (brindle::Velto& engine, const Controls& c)
{
    engine.controls = c;
}

inline brindle::Velto preparedEngine (double rate, const Controls& c = {})
{
    brindle::Velto engine;
    engine.prepare (rate);
    setControls (engine, c);
    return engine;
}

// Uniform noise from its own generator, so the engine's random sequence is left alone.
inline std::vector<float> noise (int n, float amplitude, std::uint32_t seed)
{
    std::vector<float> v ((size_t) n);
    for (float& x : v)
        x = amplitude * brindle::nextRandom (seed);
    return v;
}

inline std::vector<float> sine (int n, double hz, double fs, float amplitude)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = amplitude * (float) std::sin (2.0 * std::numbers::pi * hz * i / fs);
    return v;
}

inline double rms (const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / n);
}

// Quarter-second sections of material that exercises every stage: chords, a loud sweep into the
// saturator, noise, silence (tails, hiss), clicks, a DC step, a full-scale square and a near-silent hush.
inline std::vector<float> variedSignal (double rate, double seconds, std::uint32_t seed)
{
    const int n = (int) (rate * seconds);
    const int section = (int) (rate / 4.0);
    std::vector<float> v ((size_t) n);
    double sweepPhase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = (double) i / rate;
        const int kind = (i / section) % 8;
        const float white = brindle::nextRandom (seed);
        float x = 0.0f;
        switch (kind)
        {
            case 0:
                for (double hz : { 110.0, 138.6, 164.8, 220.0 })
                    x += (float) (0.15 * std::sin (2.0 * std::numbers::pi * hz * t + (double) (seed & 7u)));
                break;
            case 1:
                sweepPhase += 2.0 * std::numbers::pi * (40.0 + 18000.0 * (double) (i % section) / section) / rate;
                x = (float) (1.6 * std::sin (sweepPhase));
                break;
            case 2: x = 0.5f * white; break;
            case 3: x = 0.0f; break;
            case 4: x = i % 997 == 0 ? 0.9f : 0.0f; break;
            case 5: x = 0.4f + 0.05f * (float) std::sin (2.0 * std::numbers::pi * 1000.0 * t); break;
            case 6: x = std::fmod (t * 220.0, 1.0) < 0.5 ? 1.0f : -1.0f; break;
            default: x = 1.0e-4f * white; break;
        }
        v[(size_t) i] = x;
    }
    return v;
}

// Runs whole buffers through the engine in blocks of the given sizes, cycling through them.
inline void processInBlocks (brindle::Velto& engine, std::vector<float>& left, std::vector<float>* right,
                             const std::vector<int>& blockSizes)
{
    const int total = (int) left.size();
    size_t next = 0;
    for (int start = 0; start < total;)
    {
        const int n = std::min (blockSizes[next++ % blockSizes.size()], total - start);
        engine.process (left.data() + start, right != nullptr ? right->data() + start : nullptr, n);
        start += n;
    }
}

} // namespace enginetest

#include "Random.h"
#include "Velto.h"

#include <benchmark/benchmark.h>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace
{

constexpr int kBlockSize = 512;

struct Scenario
{
    double rate;
    bool stereo;
    bool glide; // move all four controls every block
};

// A second of signal a mixing engineer might send through: a chord plus some noise.
std::vector<float> testSignal (double rate, std::uint32_t seed)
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

void runEngine (benchmark::State& state, Scenario s)
{
    brindle::Velto engine;
    engine.prepare (s.rate);

    const auto sourceLeft = testSignal (s.rate, 1), sourceRight = testSignal (s.rate, 2);
    std::vector<float> left (kBlockSize), right (kBlockSize);
    const size_t blocksInSource = sourceLeft.size() / kBlockSize;
    size_t block = 0;
    bool flip = false;

    for (auto _ : state)
    {
        const size_t offset = (block++ % blocksInSource) * kBlockSize;
        std::memcpy (left.data(), sourceLeft.data() + offset, kBlockSize * sizeof (float));
        std::memcpy (right.data(), sourceRight.data() + offset, kBlockSize * sizeof (float));

        if (s.glide)
        {
            flip = ! flip;
            engine.wobble = flip ? 0.6f : 0.2f;
            engine.wear = flip ? 0.7f : 0.3f;
            engine.mix = flip ? 0.8f : 1.0f;
            engine.drive = flip ? 0.5f : 0.0f;
        }

        engine.process (left.data(), s.stereo ? right.data() : nullptr, kBlockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }

    const double frames = (double) state.iterations() * kBlockSize;
    // Both are taken over CPU time: "per_frame" prints as time per sample frame, "x_realtime" as
    // seconds of audio per second of processing (shown with a "/s" suffix).
    state.counters["per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (frames / s.rate, benchmark::Counter::kIsRate);
}

void flushDenormals()
{
#if defined(__SSE__) || defined(__x86_64__)
    _mm_setcsr (_mm_getcsr() | 0x8040); // FTZ | DAZ, as the host runs the engine
#endif
}

} // namespace

int main (int argc, char** argv)
{
    flushDenormals();

    // A sample frame is one sample of every channel: a stereo sample in stereo.
    const struct
    {
        const char* name;
        Scenario scenario;
    } scenarios[] = {
        { "Velto/defaults/48k/stereo/block512", { 48000.0, true, false } },
        { "Velto/defaults/48k/mono/block512", { 48000.0, false, false } },
        { "Velto/defaults/96k/stereo/block512", { 96000.0, true, false } },
        { "Velto/gliding/48k/stereo/block512", { 48000.0, true, true } },
    };
    for (const auto& s : scenarios)
        benchmark::RegisterBenchmark (s.name, runEngine, s.scenario)->Unit (benchmark::kMicrosecond);

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

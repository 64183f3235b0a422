#include "EngineDrive.h"
#include "Velto.h"

#include <benchmark/benchmark.h>

namespace
{

void runEngine (benchmark::State& state, enginedrive::Scenario s)
{
    enginedrive::Renderer<brindle::Velto> renderer (s);

    for (auto _ : state)
    {
        renderer.block();
        benchmark::DoNotOptimize (renderer.left.data());
        benchmark::DoNotOptimize (renderer.right.data());
        benchmark::ClobberMemory();
    }

    const double frames = (double) state.iterations() * s.blockSize;
    // Both are taken over CPU time: "per_frame" prints as time per sample frame, "x_realtime" as
    // seconds of audio per second of processing (shown with a "/s" suffix).
    state.counters["per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (frames / s.rate, benchmark::Counter::kIsRate);
}

} // namespace

int main (int argc, char** argv)
{
    flushDenormals();

    // A sample frame is one sample of every channel: a stereo sample in stereo.
    const enginedrive::Scenario scenarios[] = {
        { "Velto/defaults/48k/stereo/block512", 48000.0, true, false, 512 },
        { "Velto/defaults/48k/mono/block512", 48000.0, false, false, 512 },
        { "Velto/defaults/96k/stereo/block512", 96000.0, true, false, 512 },
        { "Velto/gliding/48k/stereo/block512", 48000.0, true, true, 512 },
    };
    for (const auto& s : scenarios)
        benchmark::RegisterBenchmark (s.name, runEngine, s)->Unit (benchmark::kMicrosecond);

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

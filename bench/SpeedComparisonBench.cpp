// The optimised engine against the plain reference, scenario by scenario, with their ratio.
#include "EngineDrive.h"
#include "PlainVelto.h"
#include "Velto.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{

using enginedrive::Scenario;

const Scenario kScenarios[] = {
    { "defaults/48k/stereo/block512", 48000.0, true, false, 512 },
    { "defaults/48k/mono/block512", 48000.0, false, false, 512 },
    { "gliding/48k/stereo/block512", 48000.0, true, true, 512 },
    { "defaults/48k/stereo/block1", 48000.0, true, false, 1 },
    { "defaults/96k/stereo/block512", 96000.0, true, false, 512 },
};

// Each iteration renders the same number of frames whatever the block size.
constexpr long kFramesPerIteration = 512;

template <typename Engine>
void runEngine (benchmark::State& state, Scenario s)
{
    enginedrive::Renderer<Engine> renderer (s);
    for (auto _ : state)
    {
        renderer.render (kFramesPerIteration);
        benchmark::DoNotOptimize (renderer.left.data());
        benchmark::DoNotOptimize (renderer.right.data());
        benchmark::ClobberMemory();
    }
    // CPU time per sample frame (one sample of every channel).
    state.counters["per_frame"] = benchmark::Counter ((double) state.iterations() * kFramesPerIteration,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Prints the usual console lines, then one table of both engines per scenario. With repetitions it
// takes the medians.
class ComparisonReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const Run& run : runs)
        {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((single || median) && run.counters.count ("per_frame") != 0)
                nanoseconds[run.run_name.function_name] = run.counters.at ("per_frame").value * 1.0e9;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\n%-30s %12s %12s %8s\n", "ns per sample frame", "plain", "fast", "ratio");
        for (const Scenario& s : kScenarios)
        {
            const auto plain = nanoseconds.find (std::string (s.name) + "/plain");
            const auto fast = nanoseconds.find (std::string (s.name) + "/fast");
            if (plain != nanoseconds.end() && fast != nanoseconds.end())
                std::printf ("%-30s %12.1f %12.1f %7.2fx\n", s.name, plain->second, fast->second,
                             plain->second / fast->second);
        }
    }

private:
    std::map<std::string, double> nanoseconds;
};

} // namespace

int main (int argc, char** argv)
{
    flushDenormals();

    for (const Scenario& s : kScenarios)
    {
        benchmark::RegisterBenchmark ((std::string (s.name) + "/plain").c_str(), runEngine<oracle::PlainVelto>, s)
            ->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark ((std::string (s.name) + "/fast").c_str(), runEngine<brindle::Velto>, s)
            ->Unit (benchmark::kMicrosecond);
    }

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    ComparisonReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}

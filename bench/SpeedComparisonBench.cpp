// The optimised engine against the plain reference, scenario by scenario, with their ratio.
#include "EngineDrive.h"
#include "PlainVelto.h"
#include "Velto.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <type_traits>

namespace
{

using enginedrive::Scenario;

const Scenario kScenarios[] = {
    { "defaults/48k/stereo/block512", 48000.0, true, false, 512 },
    { "defaults/48k/mono/block512", 48000.0, false, false, 512 },
    { "gliding/48k/stereo/block512", 48000.0, true, true, 512 },
    { "defaults/48k/stereo/block128", 48000.0, true, false, 128 },
    { "defaults/48k/stereo/block64", 48000.0, true, false, 64 },
    { "defaults/48k/stereo/block32", 48000.0, true, false, 32 },
    { "defaults/48k/stereo/block16", 48000.0, true, false, 16 },
    { "defaults/48k/stereo/block1", 48000.0, true, false, 1 },
    { "gliding/48k/stereo/block64", 48000.0, true, true, 64 },
    { "gliding/48k/stereo/block16", 48000.0, true, true, 16 },
    { "defaults/96k/stereo/block512", 96000.0, true, false, 512 },
};

// Each iteration renders the same number of frames whatever the block size.
constexpr long kFramesPerIteration = 512;

template <typename Engine>
void runEngine (benchmark::State& state, Scenario s, brindle::InstructionSet set)
{
    enginedrive::Renderer<Engine> renderer (s);
    if constexpr (std::is_same_v<Engine, brindle::Velto>)
        renderer.engine.useInstructionSet (set);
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

    // One row per scenario: the plain engine, the fast one on each instruction set this processor has,
    // and the ratio of the plain one to the fast one as a host gets it (the widest set).
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\n%-30s %9s", "ns per sample frame", "plain");
        for (brindle::InstructionSet set : brindle::allInstructionSets)
            if (brindle::isSupported (set))
                std::printf (" %9s", brindle::nameOf (set));
        std::printf (" %8s\n", "ratio");

        const std::string widest = brindle::nameOf (brindle::widestInstructionSet());
        for (const Scenario& s : kScenarios)
        {
            const auto plain = find (s, "plain");
            if (plain == 0.0)
                continue;
            std::printf ("%-30s %9.1f", s.name, plain);
            for (brindle::InstructionSet set : brindle::allInstructionSets)
                if (brindle::isSupported (set))
                    std::printf (" %9.1f", find (s, brindle::nameOf (set)));
            const double fast = find (s, widest);
            std::printf (" %7.2fx\n", fast > 0.0 ? plain / fast : 0.0);
        }
        std::printf ("(ratio: plain against %s, the set the engine picks here)\n", widest.c_str());
    }

private:
    std::map<std::string, double> nanoseconds;

    double find (const Scenario& s, const std::string& engine) const
    {
        const auto it = nanoseconds.find (std::string (s.name) + "/" + engine);
        return it != nanoseconds.end() ? it->second : 0.0;
    }
};

} // namespace

int main (int argc, char** argv)
{
    flushDenormals();

    for (const Scenario& s : kScenarios)
    {
        benchmark::RegisterBenchmark ((std::string (s.name) + "/plain").c_str(), runEngine<oracle::PlainVelto>, s,
                                      brindle::InstructionSet::baseline)
            ->Unit (benchmark::kMicrosecond);
        for (brindle::InstructionSet set : brindle::allInstructionSets)
            if (brindle::isSupported (set))
                benchmark::RegisterBenchmark ((std::string (s.name) + "/" + brindle::nameOf (set)).c_str(),
                                              runEngine<brindle::Velto>, s, set)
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

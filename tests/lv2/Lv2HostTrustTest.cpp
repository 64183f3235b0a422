#include "AllocationCounter.h"
#include "LilvHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
const std::string kUri = "https://brindle-audio.com/plugins/velto";
constexpr double kSampleRate = 48000.0;

// Two tones, loud enough to drive the saturator.
Planar twoTones (size_t length)
{
    Planar signal (2, std::vector<float> (length));

    for (size_t i = 0; i < length; ++i)
        for (size_t c = 0; c < 2; ++c)
            signal[c][i] = (float)(0.6 * std::sin (2.0 * M_PI * (220.0 + 110.0 * (double)c) * (double)i / kSampleRate));

    return signal;
}

class Lv2HostTrust : public testing::Test
{
protected:
    void SetUp() override
    {
        plugin = host.find (kUri);
        ASSERT_NE (plugin, nullptr) << "LV2_PATH should name the folder holding the built Velto.lv2";
    }

    // Runs the signal through an instance in runs of these lengths, taken in turn, and says how
    // many allocations the plug-in's runs made.
    static Planar render (LilvHost::Instance& instance, const Planar& input, const std::vector<uint32_t>& runs,
                          long* allocations = nullptr)
    {
        Planar output (2, std::vector<float> (input[0].size()));
        size_t next = 0;

        for (size_t start = 0; start < input[0].size(); start += runs[next++ % runs.size()])
        {
            const auto count = (uint32_t)std::min<size_t> (runs[next % runs.size()], input[0].size() - start);
            instance.feed (input, start, count);
            {
                ScopedAllocationCounter counter;
                instance.run (count);

                if (allocations != nullptr)
                    *allocations += counter.count();
            }
            instance.collect (output, start, count);
        }

        return output;
    }

    LilvHost host;
    const LilvPlugin* plugin = nullptr;
};

class Lv2BadBlockLength : public Lv2HostTrust, public testing::WithParamInterface<int32_t>
{
};
} // namespace

// A host that announces no usable block length gets no instance, rather than a crash or an
// instance whose first run has to allocate.
TEST_P (Lv2BadBlockLength, RefusesToInstantiate)
{
    EXPECT_EQ (host.instantiate (*plugin, kSampleRate, GetParam(), 512), nullptr);
}

INSTANTIATE_TEST_SUITE_P (VeltoLv2, Lv2BadBlockLength, testing::Values (-1, 0, INT_MIN),
                          [] (const auto& testInfo) {
                              return testInfo.param < 0 ? "Minus" + std::to_string (-(int64_t)testInfo.param)
                                                        : std::to_string (testInfo.param);
                          });

namespace
{
struct Unconnected
{
    const char* name;
    std::vector<std::string> symbols;
};

const Unconnected kUnconnected[]{
    {"LeftInput", {"audio_in_1"}},
    {"RightInput", {"audio_in_2"}},
    {"LeftOutput", {"audio_out_1"}},
    {"RightOutput", {"audio_out_2"}},
    {"AtomInput", {"in"}},
    {"AtomOutput", {"out"}},
    {"EveryRequiredPort", {"audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2", "in", "out"}},
};

void PrintTo (const Unconnected& unconnected, std::ostream* os)
{
    *os << unconnected.name;
}

class Lv2UnconnectedPort : public Lv2HostTrust, public testing::WithParamInterface<Unconnected>
{
};

bool contains (const std::vector<std::string>& symbols, const std::string& symbol)
{
    return std::find (symbols.begin(), symbols.end(), symbol) != symbols.end();
}
} // namespace

// A host that runs the plug-in before connecting a required port: an input left unconnected
// reads as silence, an output is left alone, and what does reach the host is what a connected
// silent input would have given.
TEST_P (Lv2UnconnectedPort, ReadsSilenceAndKeepsRunning)
{
    const auto& missing = GetParam().symbols;
    const auto input = twoTones (4 * 512);
    auto reference = input;

    for (size_t c = 0; c < 2; ++c)
        if (contains (missing, "audio_in_" + std::to_string (c + 1)))
            std::fill (reference[c].begin(), reference[c].end(), 0.0f);

    auto probe = host.instantiate (*plugin, kSampleRate, 512, 512);
    auto full = host.instantiate (*plugin, kSampleRate, 512, 512);
    ASSERT_NE (probe, nullptr);
    ASSERT_NE (full, nullptr);

    for (const auto& symbol : missing)
        probe->disconnect (symbol);

    const auto output = render (*probe, input, {512});
    const auto expected = render (*full, reference, {512});

    for (size_t c = 0; c < 2; ++c)
        if (!contains (missing, "audio_out_" + std::to_string (c + 1)))
            EXPECT_EQ (output[c], expected[c]) << "channel " << c;
}

INSTANTIATE_TEST_SUITE_P (VeltoLv2, Lv2UnconnectedPort, testing::ValuesIn (kUnconnected),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

namespace
{
struct RunCase
{
    int32_t maxBlockLength;
    std::vector<uint32_t> runs; // taken in turn
};

void PrintTo (const RunCase& runCase, std::ostream* os)
{
    *os << "announced " << runCase.maxBlockLength;
}

class Lv2RunAllocations : public Lv2HostTrust, public testing::WithParamInterface<RunCase>
{
};
} // namespace

// Runs happen on the host's audio thread: none may allocate, not one longer than the run before
// (hosts split their cycles at loop points and automation) nor one longer than the host announced,
// and those still give the samples that a host which announced them would have got.
TEST_P (Lv2RunAllocations, NeverAllocateAndGiveTheSameSamples)
{
    const auto& [maxBlockLength, runs] = GetParam();
    const auto longest = *std::max_element (runs.begin(), runs.end());
    const auto input = twoTones (8 * 4096);
    auto instance = host.instantiate (*plugin, kSampleRate, maxBlockLength, longest);
    auto reference = host.instantiate (*plugin, kSampleRate, (int32_t)longest, longest);
    ASSERT_NE (instance, nullptr);
    ASSERT_NE (reference, nullptr);

    long allocations = 0;
    const auto output = render (*instance, input, runs, &allocations);
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (output, render (*reference, input, runs));
}

INSTANTIATE_TEST_SUITE_P (VeltoLv2, Lv2RunAllocations,
                          testing::Values (RunCase{512, {512}}, RunCase{512, {64, 512, 200}}, RunCase{64, {512}},
                                           RunCase{1000, {4096, 17}}, RunCase{1, {4096}}),
                          [] (const auto& testInfo)
                          {
                              std::string name = "Announced" + std::to_string (testInfo.param.maxBlockLength) + "Ran";

                              for (const auto run : testInfo.param.runs)
                                  name += "_" + std::to_string (run);

                              return name;
                          });

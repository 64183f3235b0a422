#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>

// The engine's exact output bits for a fixed table of renders, on every lane set. A change meant to
// leave the sound alone (a restructure, a speed-up) must leave every hash as it is; a change meant to
// alter the sound updates them deliberately, in the same commit. With Debian 12's GCC 12 and glibc the
// SSE4, AVX2, AVX-512, scalar and NEON lanes all give these very bits; another C library's sinf, expf,
// tanhf or powf may round some samples the other way, so elsewhere the table is not checked. A failure
// prints the hash it got, to paste here once the change is known to be wanted.
namespace
{

using namespace enginetest;

enum class Plan
{
    defaults,
    extremes,  // everything at full, Ferric
    allZero,   // everything at zero, Metal
    gliding,   // new targets every block, all inside the range (no glide reaches 0 or 1)
    tapeCycle, // steady settings, the formulation stepping through all three
};

enum class Input
{
    music,  // chords, a loud sweep, noise, silence, clicks, a DC step, a square, a hush
    faults, // the same with NaN, infinity and a burst near the float limit spliced in
};

struct GoldenCase
{
    const char* name;
    double rate;
    bool stereo;
    std::vector<int> blockSizes;
    Plan plan;
    Input input;
    double seconds;
    std::uint64_t hash;
};

void PrintTo (const GoldenCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<float> signalFor (const GoldenCase& c, std::uint32_t seed)
{
    auto v = variedSignal (c.rate, c.seconds, seed);
    if (c.input == Input::faults)
    {
        const size_t n = v.size();
        v[n / 7] = std::numeric_limits<float>::quiet_NaN();
        v[n / 5] = std::numeric_limits<float>::infinity();
        v[n / 3] = -std::numeric_limits<float>::infinity();
        for (size_t i = n / 2; i < n / 2 + 40; ++i)
            v[i] = (i % 2 == 0 ? 3.0e38f : -3.0e38f);
    }
    return v;
}

Controls controlsFor (Plan plan, int block, std::uint32_t& seed)
{
    switch (plan)
    {
        case Plan::defaults: return {};
        case Plan::extremes: return { 1.0f, 1.0f, 1.0f, 1.0f, 0 };
        case Plan::allZero: return { 0.0f, 0.0f, 0.0f, 0.0f, 2 };
        case Plan::tapeCycle: return { 0.6f, 0.7f, 0.8f, 0.4f, (block / 40) % 3 };
        case Plan::gliding:
        default:
        {
            auto draw = [&seed] { return 0.5f + 0.45f * brindle::nextRandom (seed); };
            const float wobble = draw(), wear = draw(), mix = draw(), drive = draw();
            return { wobble, wear, mix, drive, block % 3 };
        }
    }
}

// FNV-1a over the bits of every sample and level, in order.
struct Hash
{
    std::uint64_t value = 0xcbf29ce484222325ull;

    void add (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        for (int b = 0; b < 4; ++b)
        {
            value ^= (bits >> (8 * b)) & 0xffu;
            value *= 0x100000001b3ull;
        }
    }
};

std::uint64_t renderHash (const GoldenCase& c, brindle::InstructionSet set)
{
    brindle::Velto engine;
    EXPECT_TRUE (engine.useInstructionSet (set));
    engine.prepare (c.rate);

    auto left = signalFor (c, 101);
    auto right = c.stereo ? signalFor (c, 202) : std::vector<float> {};
    Hash hash;
    std::uint32_t controlSeed = 77;
    const int total = (int) left.size();
    int block = 0;
    for (int start = 0; start < total; ++block)
    {
        const int n = std::min (c.blockSizes[(size_t) block % c.blockSizes.size()], total - start);
        setControls (engine, controlsFor (c.plan, block, controlSeed));
        engine.process (left.data() + start, c.stereo ? right.data() + start : nullptr, n);
        hash.add (engine.levels().input);
        hash.add (engine.levels().output);
        start += n;
    }
    for (float x : left)
        hash.add (x);
    for (float x : right)
        hash.add (x);
    return hash.value;
}

class GoldenOutput : public ::testing::TestWithParam<std::tuple<GoldenCase, brindle::InstructionSet>>
{
};

TEST_P (GoldenOutput, RendersTheRecordedBits)
{
    const auto& [c, set] = GetParam();
    if (! brindle::isSupported (set))
        GTEST_SKIP() << brindle::nameOf (set) << " is not available on this processor";
#if ! defined(__GLIBC__)
    GTEST_SKIP() << "the recorded bits are those of glibc's maths functions";
#endif

    const std::uint64_t got = renderHash (c, set);
    char text[32];
    std::snprintf (text, sizeof text, "0x%016" PRIx64, got);
    EXPECT_EQ (got, c.hash) << c.name << " on " << brindle::nameOf (set) << " now hashes to " << text;
}

const std::vector<int> kOdd { 7, 300, 1, 64, 999, 33, 2, 511 };

// clang-format off
INSTANTIATE_TEST_SUITE_P (
    Renders, GoldenOutput,
    ::testing::Combine (
        ::testing::Values (
            GoldenCase { "defaults48kStereo512", 48000.0, true, { 512 }, Plan::defaults, Input::music, 1.0,
                         0xeb10c18c97cfede7ull },
            GoldenCase { "defaults44k1MonoOdd", 44100.0, false, kOdd, Plan::defaults, Input::music, 1.0,
                         0x6f710804dd2e792dull },
            GoldenCase { "gliding48kStereoOdd", 48000.0, true, kOdd, Plan::gliding, Input::music, 1.0,
                         0x3e8ce103cf1b2db7ull },
            GoldenCase { "gliding96kMono16", 96000.0, false, { 16 }, Plan::gliding, Input::music, 0.5,
                         0x4b407c5edb688f58ull },
            GoldenCase { "gliding44k1StereoSingleSamples", 44100.0, true, { 1 }, Plan::gliding, Input::music, 0.25,
                         0xd1a4dbce36d514e1ull },
            GoldenCase { "gliding48kStereoShort", 48000.0, true, { 3, 2, 5, 1, 16, 4 }, Plan::gliding, Input::music, 0.5,
                         0xc413abfcf50ff37full },
            GoldenCase { "extremes44k1Stereo1024", 44100.0, true, { 1024 }, Plan::extremes, Input::music, 1.0,
                         0x63af5cc7f16ba4f5ull },
            GoldenCase { "allZero96kStereo128", 96000.0, true, { 128 }, Plan::allZero, Input::music, 0.5,
                         0x23c20b1bdc98d9c5ull },
            GoldenCase { "tapes8kMonoOdd", 8000.0, false, kOdd, Plan::tapeCycle, Input::music, 2.0,
                         0x5356ad782a80f53dull },
            GoldenCase { "tapes48kStereo16", 48000.0, true, { 16 }, Plan::tapeCycle, Input::music, 0.5,
                         0xaa772c795875b94dull },
            GoldenCase { "faults48kStereoOdd", 48000.0, true, kOdd, Plan::defaults, Input::faults, 1.0,
                         0x74682d66bc1710e3ull },
            GoldenCase { "faults48kMonoSingleSamples", 48000.0, false, { 1 }, Plan::extremes, Input::faults, 0.25,
                         0x5d7993c60bb66117ull }),
        ::testing::ValuesIn (brindle::allInstructionSets)),
    [] (const auto& test)
    { return std::string (std::get<0> (test.param).name) + "_" + brindle::nameOf (std::get<1> (test.param)); });
// clang-format on

} // namespace

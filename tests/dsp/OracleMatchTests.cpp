#include "EngineTestSupport.h"
#include "PlainVelto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <tuple>

namespace
{

using namespace enginetest;

// Output of the optimised engine may differ from the plain one only by float reordering and the
// few-ulp vectorised functions; anything audible would be orders of magnitude above this.
constexpr float kTolerance = 1.0e-5f;

enum class Plan
{
    defaults,   // steady at the parameter defaults
    extremes,   // everything at full, or everything at zero on Metal
    allZero,
    gliding,    // new random targets every block, tape changing too
    tapeCycle,  // steady settings, formulation stepping through all three
    outOfRange, // controls the processor would have clamped, which the glide pins to 0…1
    studio,     // gliding, with the aligned dry and the linked wow switched on and off mid-stream
    studioOn    // steady at the defaults but Mix 50, both options on from the start
};

struct OracleCase
{
    const char* name;
    double rate;
    bool stereo;
    std::vector<int> blockSizes;
    Plan plan;
    double seconds;
};

void PrintTo (const OracleCase& c, std::ostream* os)
{
    *os << c.name;
}

Controls controlsFor (Plan plan, int block, std::uint32_t& seed)
{
    switch (plan)
    {
        case Plan::defaults: return {};
        case Plan::extremes: return { 1.0f, 1.0f, 1.0f, 1.0f, 0 };
        case Plan::allZero: return { 0.0f, 0.0f, 0.0f, 0.0f, 2 };
        case Plan::tapeCycle: return { 0.6f, 0.7f, 0.8f, 0.4f, (block / 40) % 3 };
        case Plan::outOfRange: return { 60.0f, 1.2f, 1.0f, 1.3f, 1 };
        case Plan::studioOn: return { 0.25f, 0.3f, 0.5f, 0.0f, 0 };
        case Plan::studio:
        case Plan::gliding:
        default:
        {
            // Mostly anywhere in range, sometimes pinned to either end.
            auto draw = [&seed]
            {
                const float r = 0.5f + 0.5f * brindle::nextRandom (seed);
                return r < 0.1f ? 0.0f : (r > 0.9f ? 1.0f : r);
            };
            const float wobble = draw(), wear = draw(), mix = draw(), drive = draw();
            return { wobble, wear, mix, drive, block % 3 };
        }
    }
}

brindle::StudioOptions optionsFor (Plan plan, int block)
{
    if (plan == Plan::studioOn)
        return { true, true };
    if (plan == Plan::studio)
        return { (block / 37) % 2 == 1, (block / 23) % 2 == 1 };
    return {};
}

void setAll (brindle::Velto& e, const Controls& c, const brindle::StudioOptions& o)
{
    e.controls = c;
    e.options = o;
}

void setAll (oracle::PlainVelto& e, const Controls& c, const brindle::StudioOptions& o)
{
    e.alignDry = o.alignDry;
    e.linkedWow = o.linkedWow;
    e.wobble = c.wobble;
    e.wear = c.wear;
    e.mix = c.mix;
    e.drive = c.drive;
    e.tape = c.tape;
}

brindle::Velto::Levels levelsOf (const brindle::Velto& e)
{
    return e.levels();
}

brindle::Velto::Levels levelsOf (const oracle::PlainVelto& e)
{
    return { e.rmsIn, e.rmsOut };
}

struct Render
{
    std::vector<float> left, right;
    std::vector<float> rmsIn, rmsOut;
};

template <typename Engine>
Render render (const OracleCase& c, Engine& engine)
{
    Render r { variedSignal (c.rate, c.seconds, 101), c.stereo ? variedSignal (c.rate, c.seconds, 202) : std::vector<float> {} };
    setAll (engine, Controls {}, optionsFor (c.plan, 0));
    engine.prepare (c.rate);

    std::uint32_t controlSeed = 77;
    const int total = (int) r.left.size();
    int block = 0;
    for (int start = 0; start < total; ++block)
    {
        const int n = std::min (c.blockSizes[(size_t) block % c.blockSizes.size()], total - start);
        setAll (engine, controlsFor (c.plan, block, controlSeed), optionsFor (c.plan, block));
        engine.process (r.left.data() + start, c.stereo ? r.right.data() + start : nullptr, n);
        r.rmsIn.push_back (levelsOf (engine).input);
        r.rmsOut.push_back (levelsOf (engine).output);
        start += n;
    }
    return r;
}

void expectClose (const std::vector<float>& fast, const std::vector<float>& plain, const char* what)
{
    ASSERT_EQ (fast.size(), plain.size());
    float worst = 0.0f;
    size_t worstAt = 0;
    for (size_t i = 0; i < fast.size(); ++i)
    {
        const float e = std::abs (fast[i] - plain[i]);
        if (! (e <= worst))
        {
            worst = e;
            worstAt = i;
        }
    }
    EXPECT_LE (worst, kTolerance) << what << ": worst difference at " << worstAt << " (" << fast[worstAt] << " vs "
                                  << plain[worstAt] << ")";
}

// Each scenario runs on every instruction set the engine is compiled for; those this processor
// lacks are skipped (the baseline always runs).
class OracleMatch : public ::testing::TestWithParam<std::tuple<OracleCase, brindle::InstructionSet>>
{
};

TEST_P (OracleMatch, FastEngineStaysWithinToleranceOfThePlainOneAndBothAreDeterministic)
{
    const auto& [scenario, set] = GetParam();
    if (! brindle::isSupported (set))
        GTEST_SKIP() << brindle::nameOf (set) << " is not available on this processor";

    brindle::Velto fast, fastAgain;
    ASSERT_TRUE (fast.useInstructionSet (set) && fastAgain.useInstructionSet (set));
    oracle::PlainVelto plain, plainAgain;

    const Render f = render (scenario, fast);
    const Render p = render (scenario, plain);

    expectClose (f.left, p.left, "left");
    expectClose (f.right, p.right, "right");
    expectClose (f.rmsIn, p.rmsIn, "input level");
    expectClose (f.rmsOut, p.rmsOut, "output level");

    const Render f2 = render (scenario, fastAgain);
    const Render p2 = render (scenario, plainAgain);
    EXPECT_TRUE (f.left == f2.left && f.right == f2.right && f.rmsOut == f2.rmsOut) << "fast engine not deterministic";
    EXPECT_TRUE (p.left == p2.left && p.right == p2.right && p.rmsOut == p2.rmsOut) << "plain engine not deterministic";
}

const std::vector<int> kOdd { 7, 300, 1, 64, 999, 33, 2, 511 };

INSTANTIATE_TEST_SUITE_P (
    Scenarios, OracleMatch,
    ::testing::Combine (::testing::Values (OracleCase { "defaults48kStereo512", 48000.0, true, { 512 }, Plan::defaults, 4.0 },
                       OracleCase { "defaults48kMono512", 48000.0, false, { 512 }, Plan::defaults, 4.0 },
                       OracleCase { "extremes44k1StereoOdd", 44100.0, true, kOdd, Plan::extremes, 3.0 },
                       OracleCase { "allZero96kStereo512", 96000.0, true, { 512 }, Plan::allZero, 2.0 },
                       OracleCase { "gliding48kStereoOdd", 48000.0, true, kOdd, Plan::gliding, 4.0 },
                       OracleCase { "gliding44k1Mono256", 44100.0, false, { 256 }, Plan::gliding, 3.0 },
                       OracleCase { "gliding96kStereo1024", 96000.0, true, { 1024 }, Plan::gliding, 2.0 },
                       OracleCase { "tapes48kStereo128", 48000.0, true, { 128 }, Plan::tapeCycle, 4.0 },
                       OracleCase { "tapes96kMonoOdd", 96000.0, false, kOdd, Plan::tapeCycle, 2.0 },
                       OracleCase { "gliding48kStereoSingleSamples", 48000.0, true, { 1 }, Plan::gliding, 0.5 },
                       OracleCase { "defaults44k1StereoSingleSamples", 44100.0, true, { 1 }, Plan::defaults, 0.5 },
                       OracleCase { "outOfRange48kStereoOdd", 48000.0, true, kOdd, Plan::outOfRange, 2.0 },
                       OracleCase { "studio48kStereoOdd", 48000.0, true, kOdd, Plan::studio, 4.0 },
                       OracleCase { "studio44k1StereoSingleSamples", 44100.0, true, { 1 }, Plan::studio, 0.5 },
                       OracleCase { "studioOn96kStereo256", 96000.0, true, { 256 }, Plan::studioOn, 2.0 }),
                        ::testing::ValuesIn (brindle::allInstructionSets)),
    [] (const auto& test)
    { return std::string (std::get<0> (test.param).name) + "_" + brindle::nameOf (std::get<1> (test.param)); });

} // namespace

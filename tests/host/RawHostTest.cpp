// The built Velto.vst3 driven through the raw VST3 interfaces by a host that breaks the rules the
// way some hosts do: blocks longer than promised, hostile state trailers, bypass and transport
// toggles while audio plays, NaN parameter values, and states the plug-in cannot use.
#include "AllocationCounter.h"
#include "RawVst3Host.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>

using namespace rawvst3;

namespace
{
constexpr double kRate = 48000.0;

Stereo slice (const Stereo& audio, size_t from, size_t to)
{
    return {std::vector<float> (audio[0].begin() + (long)from, audio[0].begin() + (long)to),
            std::vector<float> (audio[1].begin() + (long)from, audio[1].begin() + (long)to)};
}

// What a fresh instance gives for `input` in blocks no longer than it was prepared for.
Stereo inPromisedBlocks (const Stereo& input, int blockSize, bool bypassed)
{
    Plugin plugin;
    plugin.start (kRate, blockSize);

    if (bypassed)
        plugin.flushParameters ({{plugin.bypassId(), 1.0}});

    std::vector<Stereo> parts;

    for (size_t start = 0; start < input[0].size(); start += (size_t)blockSize)
        parts.push_back (plugin.process (slice (input, start, std::min (input[0].size(), start + (size_t)blockSize))));

    return concatenate (parts);
}

struct OversizeCase
{
    const char* name;
    int prepared;
    int passed;
    bool bypassed;
};

// Names the case when a test fails; gtest would otherwise print its bytes, padding included.
void PrintTo (const OversizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class OversizeBlock : public testing::TestWithParam<OversizeCase>
{
};
} // namespace

// Some hosts prepare for one block size and then pass more in one call. The plug-in must give
// exactly what it gives for the same audio in blocks of the promised size, and write nowhere else.
TEST_P (OversizeBlock, SoundsAsInPromisedBlocks)
{
    const auto& c = GetParam();
    const auto input = sine (c.passed, 330.0, 0.6f, kRate);

    Plugin plugin;
    plugin.start (kRate, c.prepared);

    if (c.bypassed)
        plugin.flushParameters ({{plugin.bypassId(), 1.0}});

    tresult result = kInternalError;
    const auto output = plugin.process (input, {}, &result);

    EXPECT_EQ (result, kResultTrue);
    EXPECT_EQ (plugin.lastProcessAllocations, 0) << "on the audio thread";
    EXPECT_EQ (output, inPromisedBlocks (input, c.prepared, c.bypassed));

    // The instance goes on as usual with blocks of the promised size.
    EXPECT_EQ (plugin.process (sine (c.prepared, 330.0, 0.6f, kRate, c.passed), {}, &result)[0].size(),
               (size_t)c.prepared);
}

// The count above means something only if the plug-in's heap use reaches this executable's
// allocation functions, as it does when the host has replaced them.
TEST (RawHost, AllocationCounterSeesThePluginsHeapUse)
{
    Plugin plugin;
    MemoryStream in (plugin.state());
    ScopedAllocationCounter counter;
    plugin.component->setState (&in);
    EXPECT_GT (counter.count(), 0);
}

INSTANTIATE_TEST_SUITE_P (RawHost, OversizeBlock,
                          testing::Values (OversizeCase{"Prepared512Passed65536", 512, 65536, false},
                                           OversizeCase{"Prepared512Passed1024", 512, 1024, false},
                                           OversizeCase{"Prepared64Passed1000", 64, 1000, false},
                                           OversizeCase{"BypassedPrepared512Passed65536", 512, 65536, true}),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

namespace
{
// The wrapper's private data as a binary value tree: its type, then the claimed property count.
std::string privateTree (const std::string& afterType)
{
    return std::string ("JUCEPrivateData\0", 16) + afterType;
}

struct TrailerCase
{
    const char* name;
    std::string tree;
};

void PrintTo (const TrailerCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrailerCounts : public testing::TestWithParam<TrailerCase>
{
};

// In a child process: exits with 0 if the restore came back and left the parameters alone.
[[noreturn]] void restoreUnderACap (const std::string& blob)
{
    const rlimit cap{3ul << 30, 3ul << 30};
    setrlimit (RLIMIT_AS, &cap);
    alarm (20);
    Plugin plugin;
    const auto before = plugin.state();
    plugin.restore (blob);
    std::_Exit (plugin.state() == before ? 0 : 2);
}
} // namespace

// A few bytes of trailer that claim billions of properties or array elements. Run in a child with
// a 3 GB address-space cap and a 20 s alarm: reading the claims through would take minutes or
// every byte of memory, and the restore must instead finish at once and leave the parameters alone.
TEST_P (TrailerCounts, AreNotBelieved)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const auto blob = withWrapperTrailer (stateBlob ("<PARAMS/>"), GetParam().tree, GetParam().tree.size());

    EXPECT_EXIT (restoreUnderACap (blob), testing::ExitedWithCode (0), "");
}

INSTANTIATE_TEST_SUITE_P (
    RawHost, TrailerCounts,
    testing::Values (TrailerCase{"ManyProperties", privateTree (std::string ("\x04\xff\xff\xff\x7f", 5))},
                     // One property, "Bypass", whose value claims to be an array of 2^31 - 1 elements.
                     TrailerCase{"HugeArray", privateTree (std::string ("\x01\x01"
                                                                        "Bypass\0\x01\x06\x07\x04\xff\xff\xff\x7f",
                                                                        17))},
                     TrailerCase{"PropertyLongerThanTheTrailer",
                                 privateTree (std::string ("\x01\x01"
                                                           "Bypass\0\x04\xff\xff\xff\x7f\x02",
                                                           15))}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (RawHost, SavedBypassIsRestored)
{
    Plugin bypassed;
    bypassed.start (kRate, 256);
    bypassed.flushParameters ({{bypassed.bypassId(), 1.0}});
    const auto saved = bypassed.state();

    Plugin restored;
    EXPECT_EQ (restored.restore (saved), kResultTrue);
    EXPECT_EQ (restored.state(), saved);
    EXPECT_NE (Plugin().state(), saved);
}

namespace
{
enum class Interruption
{
    bypass,
    stopAndStart,
};

struct ReplayCase
{
    const char* name;
    Interruption interruption;
};

void PrintTo (const ReplayCase& c, std::ostream* os)
{
    *os << c.name;
}

class Replay : public testing::TestWithParam<ReplayCase>
{
};

constexpr int kBlock = 480;

// What a fresh instance gives for 100 ms of silence: hiss, nothing more.
double freshSilenceRms()
{
    Plugin plugin;
    plugin.start (kRate, kBlock);
    std::vector<Stereo> parts;

    for (int block = 0; block < 10; ++block)
        parts.push_back (plugin.process (silence (kBlock)));

    return rms (concatenate (parts));
}
} // namespace

// After a bypass, or after the host stops and restarts processing, silence must come out as
// silence (with the tape's hiss), not as the tail of what played before.
TEST_P (Replay, SilenceAfterAnInterruptionHoldsNothingFromBefore)
{
    Plugin plugin;
    plugin.start (kRate, kBlock);
    const auto bypass = plugin.bypassId();

    for (int block = 0; block < 50; ++block)
        plugin.process (sine (kBlock, 220.0, 0.7f, kRate, block * kBlock));

    if (GetParam().interruption == Interruption::bypass)
    {
        plugin.process (silence (kBlock), {{bypass, 1.0}});
        plugin.process (silence (kBlock));
    }
    else
    {
        plugin.processor->setProcessing (false);
        plugin.processor->setProcessing (true);
    }

    std::vector<Stereo> parts;
    parts.push_back (plugin.process (silence (kBlock), {{bypass, 0.0}}));

    for (int block = 1; block < 10; ++block)
        parts.push_back (plugin.process (silence (kBlock)));

    const auto after = concatenate (parts);
    EXPECT_LT (rms (after), 2.0 * freshSilenceRms()) << "peak " << peak (after);
}

INSTANTIATE_TEST_SUITE_P (RawHost, Replay,
                          testing::Values (ReplayCase{"Bypass", Interruption::bypass},
                                           ReplayCase{"StopAndStart", Interruption::stopAndStart}),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Bypass on and off while a low tone plays: the output moves between the plug-in's sound and the
// input over about 10 ms (after 20 ms for the tape delay to fill, on the way back), never in a
// step larger than the tone's own.
TEST (RawHost, BypassTogglesWithoutAClick)
{
    Plugin plugin;
    plugin.start (kRate, kBlock);
    const auto bypass = plugin.bypassId();
    std::vector<Stereo> parts;

    for (int block = 0; block < 60; ++block)
    {
        std::vector<ParameterChange> changes;

        if (block == 20 || block == 40)
            changes.push_back ({bypass, block == 20 ? 1.0 : 0.0});

        parts.push_back (plugin.process (sine (kBlock, 100.0, 0.5f, kRate, block * kBlock), changes));
    }

    const auto output = concatenate (parts);
    const auto toneStep = largestStep (sine (4800, 100.0, 0.5f, kRate));
    const auto at = [] (int block) { return (size_t)(block * kBlock); };

    EXPECT_LT (largestStep (output, at (1), at (20)), 2.0f * toneStep);
    EXPECT_LT (largestStep (output, at (20), at (22)), 2.0f * toneStep) << "into bypass";
    EXPECT_LT (largestStep (output, at (40), at (45)), 2.0f * toneStep) << "out of bypass";

    // Settled in bypass, the input passes as it is.
    EXPECT_EQ (slice (output, at (30), at (40)), sine (10 * kBlock, 100.0, 0.5f, kRate, 30 * kBlock));
}

namespace
{
enum class Route
{
    processQueue,  // the audio side's parameter changes
    controllerSet, // the edit controller's setParamNormalized
};

struct NonFiniteCase
{
    const char* name;
    Route route;
    double value;
};

void PrintTo (const NonFiniteCase& c, std::ostream* os)
{
    *os << c.name;
}

class NonFiniteParameters : public testing::TestWithParam<NonFiniteCase>
{
};
} // namespace

// A host that sends NaN or infinity for every parameter: each keeps its last value, in the
// controller, in the audio and in the saved state.
TEST_P (NonFiniteParameters, KeepTheLastFiniteValue)
{
    Plugin plugin;
    plugin.start (kRate, kBlock);
    const char* titles[]{"Wobble", "Wear", "Mix", "Tape Type", "Drive"};
    const double finite[]{0.6, 0.1, 0.4, 0.5, 0.2};

    std::vector<ParameterChange> set, broken;

    for (size_t i = 0; i < 5; ++i)
    {
        set.push_back ({plugin.parameterId (titles[i]), finite[i]});
        broken.push_back ({plugin.parameterId (titles[i]), GetParam().value});
    }

    const auto send = [route = GetParam().route] (Plugin& target, const std::vector<ParameterChange>& changes)
    {
        if (route == Route::processQueue)
            target.flushParameters (changes);
        else
            for (const auto& change : changes)
                target.controller->setParamNormalized (change.id, change.value);
    };

    send (plugin, set);
    const auto before = plugin.state();
    const auto input = sine (kBlock, 440.0, 0.5f, kRate);
    const auto reference = [&]
    {
        Plugin twin;
        twin.start (kRate, kBlock);
        send (twin, set);
        twin.process (input);
        return twin.process (input);
    }();

    plugin.process (input);
    send (plugin, broken);

    EXPECT_EQ (plugin.state(), before);
    EXPECT_EQ (plugin.process (input), reference);

    if (GetParam().route == Route::controllerSet)
        for (const auto& change : set)
            EXPECT_EQ (plugin.controller->getParamNormalized (change.id), change.value) << change.id;
}

INSTANTIATE_TEST_SUITE_P (
    RawHost, NonFiniteParameters,
    testing::Values (NonFiniteCase{"NaNInProcess", Route::processQueue, std::numeric_limits<double>::quiet_NaN()},
                     NonFiniteCase{"InfinityInProcess", Route::processQueue, std::numeric_limits<double>::infinity()},
                     NonFiniteCase{"NaNFromTheController", Route::controllerSet,
                                   std::numeric_limits<double>::quiet_NaN()},
                     NonFiniteCase{"MinusInfinityFromTheController", Route::controllerSet,
                                   -std::numeric_limits<double>::infinity()}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

namespace
{
struct RestoreCase
{
    const char* name;
    std::string (*blob)(); // made when the test runs: one of them needs an instance
    tresult expected;
};

void PrintTo (const RestoreCase& c, std::ostream* os)
{
    *os << c.name;
}

class RestoreResult : public testing::TestWithParam<RestoreCase>
{
};
} // namespace

// setState says whether the state was used: a host can then tell its user that a project did not
// load as saved. A refused state leaves the parameters as they were.
TEST_P (RestoreResult, SaysWhetherTheStateWasUsed)
{
    Plugin plugin;
    plugin.flushParameters ({{plugin.parameterId ("Mix"), 0.5}});
    const auto before = plugin.state();

    EXPECT_EQ (plugin.restore (GetParam().blob()), GetParam().expected);

    if (GetParam().expected != kResultTrue)
        EXPECT_EQ (plugin.state(), before);
}

INSTANTIATE_TEST_SUITE_P (
    RawHost, RestoreResult,
    testing::Values (
        RestoreCase{"NotAState", [] { return std::string ("garbage, not a saved state"); }, kResultFalse},
        RestoreCase{"AnotherRoot", [] { return stateBlob ("<OTHER><PARAM id=\"mix\" value=\"40\"/></OTHER>"); },
                    kResultFalse},
        RestoreCase{"BrokenXml", [] { return stateBlob ("<PARAMS><PARAM id=\"mix\""); }, kResultFalse},
        RestoreCase{"TrailerClaimingMoreThanTheState",
                    [] {
                        return withWrapperTrailer (stateBlob ("<PARAMS><PARAM id=\"mix\" value=\"40\"/></PARAMS>"), "",
                                                   1000000);
                    },
                    kResultFalse},
        RestoreCase{"PlainState", [] { return stateBlob ("<PARAMS><PARAM id=\"mix\" value=\"40\"/></PARAMS>"); },
                    kResultTrue},
        RestoreCase{"StateWithoutValues", [] { return stateBlob ("<PARAMS/>"); }, kResultTrue},
        RestoreCase{"SavedByTheWrapper", [] { return Plugin().state(); }, kResultTrue}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

/*
 * Checks that VeltoProcessor's audio path does not touch the heap and never emits bad sample
 * values. Two parameterised suites wrap processBlock, processBlockBypassed and reset in a
 * ScopedAllocationCounter and require a count of zero. A third suite feeds hostile input and
 * checks every output sample and both level meters. The counter is first shown to register both
 * malloc and new, so a zero count carries weight. Each test builds its own processor, calls
 * prepareToPlay before any processing, and drives parameters through setAll so values arrive the
 * way a host sets them. fillSine and inputSample index by absolute sample position, so signals
 * stay continuous across blocks.
 */
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "PluginProcessor.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace
{
// Takes the value in the parameter's plain units, for example 50 for mix, and converts it to the
// normalised range before setting it, so the processor sees it exactly as a host change.
void setParameter (VeltoProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Callers pass positional literals, so the argument order wobble, wear, mix, tape, drive matters
// and must match every call site.
void setAll (VeltoProcessor& processor, float wobble, float wear, float mix, float tape, float drive)
{
    setParameter (processor, "wobble", wobble);
    setParameter (processor, "wear", wear);
    setParameter (processor, "mix", mix);
    setParameter (processor, "tape", tape);
    setParameter (processor, "drive", drive);
}

// Phase is taken from offset + i, so blocks filled with offset = block * blockSize join into one
// continuous sine. The + c gives each channel a one-radian phase shift so channels differ. An
// amplitude of 0 fills the buffer with silence.
void fillSine (juce::AudioBuffer<float>& buffer, int offset, float amplitude)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, amplitude * std::sin (0.031f * (float)(offset + i) + (float)c));
}
} // namespace

// One malloc and one new inside the scope must give exactly 2, which also shows that free and
// delete are not counted; otherwise the count would be 4.
TEST (RealtimeSafety, AllocationCounterSeesHeapUse)
{
    ScopedAllocationCounter counter;
    // The volatile pointers make the stores observable, so the allocate and free pairs cannot be
    // optimised away and the counter really sees them.
    void* volatile p = std::malloc (16);
    int* volatile q = new int (3);
    std::free (p);
    delete q;
    EXPECT_EQ (counter.count(), 2);
}

// One configuration: the rate and maximum block size passed to prepareToPlay, plus the buffer's
// channel count.
struct BlockCase
{
    double sampleRate;
    int blockSize;
    int numChannels;
};

// Empty fixture that only lets TEST_P receive a BlockCase parameter.
class ProcessBlockAllocations : public testing::TestWithParam<BlockCase>
{
};

// Every block changes every parameter and the studio options, so smoothing and fades are in motion
// in each call. Only processBlock is counted; parameter setting and buffer filling happen outside
// the counter's scope.
TEST_P (ProcessBlockAllocations, NeverAllocateWhileParametersMove)
{
    const auto [sampleRate, blockSize, numChannels] = GetParam();
    VeltoProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;

    // Enough blocks to cover a few wobble cycles' worth of modulation even with tiny blocks.
    const auto numBlocks = std::max (8, 4096 / blockSize);

    for (int block = 0; block < numBlocks; ++block)
    {
        // Runs from 0 on the first block to 1 on the last, and numBlocks is at least 8, so the
        // divisor is never zero. With blockSize 512, numBlocks is max(8, 8) = 8, and block 4 gives
        // sweep 4/7 ≈ 0.571: wobble 57.1, wear 42.9, mix 78.6, drive 57.1, tape 1.
        const auto sweep = (float)block / (float)(numBlocks - 1);
        setAll (processor, 100.0f * sweep, 100.0f - 100.0f * sweep, 50.0f + 50.0f * sweep, (float)(block % 3),
                100.0f * sweep);
        // The engineers' options switching on and off, their fades crossing block boundaries.
        processor.setStudioOptions ({block % 6 >= 3, block % 4 >= 2});
        // Every fourth block (block % 4 == 3) is silent, so changes between signal and silence are
        // processed too. Because the offset counts absolute samples, the sine resumes in phase
        // after a silent block.
        fillSine (buffer, block * blockSize, block % 4 == 3 ? 0.0f : 0.9f);

        // Now and then a bad sample from upstream, and a run the chain overflows on: the engine's
        // way back must not allocate either.
        if (block % 5 == 2)
            buffer.setSample (0, blockSize / 2, std::numeric_limits<float>::quiet_NaN());
        // Blocks 4, 11, 18 and so on get this run. With blockSize 1, the NaN above lands on sample
        // 0 and the run is a single sample. In mono, the last channel is channel 0, so both faults
        // hit the same channel.
        if (block % 7 == 4)
            for (int i = 0; i < std::min (blockSize, 64); ++i)
                buffer.setSample (numChannels - 1, i, std::numeric_limits<float>::max());

        // The inner braces end the counter before the assertion runs, so any allocation made while
        // streaming its failure message is not counted.
        long allocations = 0;
        {
            ScopedAllocationCounter counter;
            processor.processBlock (buffer, midi);
            allocations = counter.count();
        }

        // ASSERT stops at the first block that allocates, and the message names that block.
        ASSERT_EQ (allocations, 0) << "block " << block;
    }
}

// Four rates times four sizes in stereo, plus two mono cases, gives 18 parameter sets. Sizes 1 and
// 7 cover tiny and odd blocks; 4096 covers one block as large as the whole sweep span.
std::vector<BlockCase> blockCases()
{
    std::vector<BlockCase> cases;

    for (auto rate : {44100.0, 48000.0, 96000.0, 192000.0})
        for (auto size : {1, 7, 512, 4096})
            cases.push_back ({rate, size, 2});

    cases.push_back ({48000.0, 7, 1});
    cases.push_back ({44100.0, 4096, 1});
    return cases;
}

// Produces names such as 48000Hz_7_mono. The rates are whole numbers, so the int cast loses
// nothing, and every case differs in rate, size or channel count, so the names are unique.
INSTANTIATE_TEST_SUITE_P (RealtimeSafety, ProcessBlockAllocations, testing::ValuesIn (blockCases()),
                          [] (const auto& testInfo)
                          {
                              const auto& c = testInfo.param;
                              return std::to_string ((int)c.sampleRate) + "Hz_" + std::to_string (c.blockSize) + "_" +
                                     (c.numChannels == 1 ? "mono" : "stereo");
                          });

namespace
{
// Selects which processor entry point a host-pattern step invokes.
enum class Call
{
    process,
    processBypassed,
    reset,
};

// numSamples is the buffer length for the step. Reset steps use 0, and reset() does not take the
// buffer.
struct Step
{
    Call call;
    int numSamples;
};

// A named sequence of calls that one processor instance goes through in order, so state carries
// from step to step.
struct HostPattern
{
    const char* name;
    std::vector<Step> steps;
};

// gtest finds this overload by argument-dependent lookup in the same namespace and uses it to
// print a parameter, so failures show the pattern name instead of the struct's raw bytes.
void PrintTo (const HostPattern& pattern, std::ostream* os)
{
    *os << pattern.name;
}

class HostPatternAllocations : public testing::TestWithParam<HostPattern>
{
};

// The MidiBuffer is built before the counter exists, so its construction is not counted. Only the
// single selected call runs inside the counter's lifetime.
long allocationsOf (VeltoProcessor& processor, const Step& step, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    ScopedAllocationCounter counter;

    if (step.call == Call::process)
        processor.processBlock (buffer, midi);
    else if (step.call == Call::processBypassed)
        processor.processBlockBypassed (buffer, midi);
    else
        processor.reset();

    return counter.count();
}
} // namespace

// What hosts do besides playing: bypass on and off (a fade of about 10 ms, over several blocks or
// within one), stop and restart (reset), and blocks far longer than the prepared 512 samples.
TEST_P (HostPatternAllocations, NeverAllocate)
{
    VeltoProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // Fixed non-default settings applied once before any step; only the call sequence differs
    // between patterns.
    setAll (processor, 60.0f, 80.0f, 70.0f, 1.0f, 40.0f);
    int offset = 0;

    // GetParam() is read on each pass instead of being copied, so the step vector is not copied
    // during the loop.
    for (size_t i = 0; i < GetParam().steps.size(); ++i)
    {
        const auto& step = GetParam().steps[i];
        // The buffer is created with at least one sample and then shrunk with avoidReallocating
        // set, so a reset step's 0-sample buffer is still a valid object. Its memory is allocated
        // here, outside the counted call.
        juce::AudioBuffer<float> buffer (2, std::max (step.numSamples, 1));
        buffer.setSize (2, step.numSamples, false, false, true);
        fillSine (buffer, offset, 0.8f);
        // The offset advances by each step's length, so the sine continues across steps; reset
        // steps add 0.
        offset += step.numSamples;

        ASSERT_EQ (allocationsOf (processor, step, buffer), 0) << "step " << i;
    }
}

// At 48 kHz a 10 ms fade is 480 samples. Steps of 64, 7 and 30 samples therefore spread a fade
// over several calls, while the 65536-sample steps hold a whole fade in one call and also exceed
// the 512 passed to prepareToPlay.
INSTANTIATE_TEST_SUITE_P (RealtimeSafety, HostPatternAllocations,
                          testing::Values (HostPattern{"BypassToggledAcrossBlocks",
                                                       {{Call::process, 512},
                                                        {Call::processBypassed, 64},
                                                        {Call::processBypassed, 7},
                                                        {Call::processBypassed, 512},
                                                        {Call::processBypassed, 512},
                                                        {Call::process, 100},
                                                        {Call::processBypassed, 30},
                                                        {Call::process, 512},
                                                        {Call::process, 512}}},
                                           HostPattern{"BypassToggledWithinLongBlocks",
                                                       {{Call::process, 512},
                                                        {Call::processBypassed, 65536},
                                                        {Call::process, 65536},
                                                        {Call::processBypassed, 1},
                                                        {Call::process, 1}}},
                                           HostPattern{"ResetWhilePlayingAndBypassed",
                                                       {{Call::process, 512},
                                                        {Call::reset, 0},
                                                        {Call::process, 512},
                                                        {Call::processBypassed, 512},
                                                        {Call::processBypassed, 512},
                                                        {Call::reset, 0},
                                                        {Call::process, 512}}},
                                           HostPattern{
                                               "BlocksLongerThanPrepared",
                                               {{Call::process, 65536}, {Call::process, 1024}, {Call::process, 513}}}),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

namespace
{
// Selects the test signal that inputSample produces; the values are identical on both channels.
enum class Input
{
    loud,
    overdriven,
    silent,
    loudThenSilent,
    loudWithNonFinite, // NaN and infinities now and then, as a faulty upstream plug-in sends them
    loudWithOverflow,  // runs of samples at the float limit, which overflow inside the chain
};

// Parameter values are in plain units as passed to setAll, with tape as a small index.
struct OutputCase
{
    const char* name;
    Input input;
    float wobble, wear, mix, tape, drive;
};

class OutputValues : public testing::TestWithParam<OutputCase>
{
};

// Produces a full-scale square wave that flips sign every 37 samples, a period of 74. Only
// loudThenSilent uses numSamples: with 4 × 48000 = 192000 samples, it plays the first 24000 and
// then falls silent.
float inputSample (Input input, int i, int numSamples)
{
    const auto square = (i / 37) % 2 == 0 ? 1.0f : -1.0f;

    switch (input)
    {
    case Input::loud:
        return square;
    case Input::overdriven:
        return 16.0f * square;
    case Input::silent:
        return 0.0f;
    case Input::loudThenSilent:
        return i < numSamples / 8 ? square : 0.0f;
    case Input::loudWithNonFinite:
    {
        constexpr float bad[]{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()};
        // At i % 4801 == 100 (samples 100, 4901, 9702 and so on) one bad value replaces the
        // square, cycling through NaN, +inf and -inf. For example, i = 4901 gives 4901 / 4801 = 1,
        // which selects +infinity.
        return i % 4801 == 100 ? bad[(i / 4801) % 3] : square;
    }
    case Input::loudWithOverflow:
        // The first 64 samples of every 24000 are ±FLT_MAX, following the square's sign; at 48 kHz
        // that is one burst every half second.
        return i % 24000 < 64 ? std::numeric_limits<float>::max() * square : square;
    }

    // Reached only for a value outside the listed enumerators.
    return 0.0f;
}
} // namespace

// Processes 4 seconds, which is 400 blocks of 480 samples. After each block, every output sample
// must be finite and not subnormal, and both level meters must be finite. ASSERT stops at the
// first bad sample and reports its absolute index.
TEST_P (OutputValues, ContainNoNaNInfinityOrSubnormal)
{
    const auto& c = GetParam();
    constexpr auto sampleRate = 48000.0;
    constexpr int blockSize = 480;
    constexpr int numSamples = 4 * 48000;

    VeltoProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    setAll (processor, c.wobble, c.wear, c.mix, c.tape, c.drive);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, inputSample (c.input, start + i, numSamples));

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = buffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (x)) << "sample " << start + i;
                // Subnormal outputs are rejected as well, because arithmetic on them is very slow
                // on common CPUs and a decaying tail can settle in that range.
                ASSERT_NE (std::fpclassify (x), FP_SUBNORMAL) << "sample " << start + i;
            }
        }

        // The meters are atomics read with load(); they must stay finite even when the input
        // itself carries NaN, infinity or FLT_MAX.
        ASSERT_TRUE (std::isfinite (processor.inputLevel.load()));
        ASSERT_TRUE (std::isfinite (processor.outputLevel.load()));
    }
}

// Each hostile input is paired with mix 0, half and full mix plus extreme settings. The Dry cases
// check that bad samples do not pass straight through the unprocessed path.
INSTANTIATE_TEST_SUITE_P (RealtimeSafety, OutputValues,
                          testing::Values (OutputCase{"LoudDefaults", Input::loud, 25, 30, 100, 0, 0},
                                           OutputCase{"OverdrivenAllMax", Input::overdriven, 100, 100, 100, 2, 100},
                                           OutputCase{"LoudAllMax", Input::loud, 100, 100, 100, 1, 100},
                                           OutputCase{"LoudAllMin", Input::loud, 0, 0, 0, 0, 0},
                                           OutputCase{"SilentDefaults", Input::silent, 25, 30, 100, 0, 0},
                                           OutputCase{"SilentNoWear", Input::silent, 0, 0, 100, 2, 0},
                                           OutputCase{"DecayNoWear", Input::loudThenSilent, 0, 0, 100, 0, 100},
                                           OutputCase{"DecayAllMax", Input::loudThenSilent, 100, 100, 100, 2, 100},
                                           OutputCase{"DecayHalfMix", Input::loudThenSilent, 50, 0, 50, 1, 50},
                                           OutputCase{"NonFiniteDry", Input::loudWithNonFinite, 25, 30, 0, 0, 0},
                                           OutputCase{"NonFiniteHalfMix", Input::loudWithNonFinite, 25, 30, 50, 1, 20},
                                           OutputCase{"NonFiniteWet", Input::loudWithNonFinite, 100, 100, 100, 2, 100},
                                           OutputCase{"OverflowDry", Input::loudWithOverflow, 25, 30, 0, 0, 0},
                                           OutputCase{"OverflowHalfMix", Input::loudWithOverflow, 50, 0, 50, 1, 50},
                                           OutputCase{"OverflowWet", Input::loudWithOverflow, 25, 30, 100, 0, 0}),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

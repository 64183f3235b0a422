#include "EngineBlockProcessor.h"
#include "Render.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{

// Halves the signal and remembers how it was called.
class RecordingProcessor : public BlockProcessor
{
public:
    juce::String getName() const override { return "recorder"; }

    void prepare (double rate, int channels, int maxBlock) override
    {
        preparedRate = rate;
        preparedChannels = channels;
        preparedMaxBlock = maxBlock;
    }

    void process (juce::AudioBuffer<float>& block) override
    {
        blockSizes.push_back (block.getNumSamples());
        block.applyGain (0.5f);
    }

    double preparedRate = 0.0;
    int preparedChannels = 0, preparedMaxBlock = 0;
    std::vector<int> blockSizes;
};

juce::AudioBuffer<float> ramp (int channels, int length)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i, (float)((i % 100) - 50) / 50.0f * (c == 0 ? 1.0f : -0.5f));
    return b;
}

struct Collector
{
    juce::AudioBuffer<float> written;
    int length = 0;

    BlockWriter writer()
    {
        return [this] (const juce::AudioBuffer<float>& block)
        {
            written.setSize (block.getNumChannels(), length + block.getNumSamples(), true);
            for (int c = 0; c < block.getNumChannels(); ++c)
                written.copyFrom (c, length, block, c, 0, block.getNumSamples());
            length += block.getNumSamples();
            return true;
        };
    }
};

TEST (RenderLoop, ProcessesInBlocksWithAShortLastOneAndReportsLevels)
{
    const auto input = ramp (2, 1000);
    RecordingProcessor processor;
    Collector out;
    std::vector<juce::int64> progress;

    const auto result = renderStream (streamFromBuffer (input, 44100.0), processor, 300, out.writer(),
                                      [&] (juce::int64 done, juce::int64) { progress.push_back (done); });

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (processor.blockSizes, (std::vector<int>{300, 300, 300, 100}));
    EXPECT_EQ (progress, (std::vector<juce::int64>{300, 600, 900, 1000}));
    EXPECT_EQ (processor.preparedRate, 44100.0);
    EXPECT_EQ (processor.preparedChannels, 2);
    EXPECT_EQ (processor.preparedMaxBlock, 300);
    EXPECT_EQ (result.frames, 1000);
    ASSERT_EQ (out.length, 1000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (out.written.getSample (c, i), 0.5f * input.getSample (c, i));
    EXPECT_NEAR (result.outputRms, 0.5 * result.inputRms, 1e-9);
    EXPECT_GT (result.inputRms, 0.3);
}

// A stream that does not know its length (a FLAC from a streaming encoder) is read until it runs
// out, whether it ends inside a block or exactly where one ends.
class RenderLoopUnknownLength : public ::testing::TestWithParam<int>
{
};

TEST_P (RenderLoopUnknownLength, ReadsToTheEndAndKeepsTheShortLastBlock)
{
    const int length = GetParam();
    const auto input = ramp (2, length);
    auto stream = streamFromBuffer (input, 48000.0);
    stream.length = AudioFileReader::unknownLength;
    stream.read = [&input] (juce::AudioBuffer<float>& block, juce::int64 position)
    {
        const int n = (int)std::min<juce::int64> (block.getNumSamples(), input.getNumSamples() - position);
        for (int c = 0; c < block.getNumChannels(); ++c)
            block.copyFrom (c, 0, input, c, (int)position, n);
        return n;
    };
    RecordingProcessor processor;
    Collector out;

    const auto result = renderStream (stream, processor, 300, out.writer());

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.frames, length);
    ASSERT_EQ (out.length, length);
    EXPECT_EQ (processor.blockSizes.back(), length % 300 == 0 ? 300 : length % 300);
    for (int i = 0; i < length; ++i)
        ASSERT_EQ (out.written.getSample (1, i), 0.5f * input.getSample (1, i)) << i;
}

INSTANTIATE_TEST_SUITE_P (EndingMidBlockOrOnABlock, RenderLoopUnknownLength, ::testing::Values (1000, 900));

// A pure delay that says how late it runs.
class LateProcessor : public BlockProcessor
{
public:
    explicit LateProcessor (int latency) : latency (latency) {}

    juce::String getName() const override { return "late"; }
    void prepare (double, int channels, int) override { line.assign ((size_t)channels, std::vector<float> ((size_t)latency + 1)); }
    int latencySamples() const override { return latency; }

    void process (juce::AudioBuffer<float>& block) override
    {
        for (int i = 0; i < block.getNumSamples(); ++i, position = (position + 1) % (latency + 1))
            for (int c = 0; c < block.getNumChannels(); ++c)
            {
                line[(size_t)c][(size_t)position] = block.getSample (c, i);
                block.setSample (c, i, line[(size_t)c][(size_t)((position + 1) % (latency + 1))]);
            }
    }

private:
    int latency;
    int position = 0;
    std::vector<std::vector<float>> line;
};

struct LatencyCase
{
    int latency, length, blockSize;
};

class RenderLoopLatency : public ::testing::TestWithParam<LatencyCase>
{
};

// As a host's delay compensation: the output lines up with the input, and is as long.
TEST_P (RenderLoopLatency, MovesTheOutputBackByTheReportedLatency)
{
    const auto [latency, length, blockSize] = GetParam();
    const auto input = ramp (2, length);
    LateProcessor processor (latency);
    Collector out;

    const auto result = renderStream (streamFromBuffer (input, 48000.0), processor, blockSize, out.writer());

    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.frames, length);
    ASSERT_EQ (out.length, length);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (out.written.getSample (c, i), input.getSample (c, i)) << c << ", " << i;
    EXPECT_NEAR (result.outputRms, result.inputRms, 1e-6);
}

INSTANTIATE_TEST_SUITE_P (Latencies, RenderLoopLatency,
                          ::testing::Values (LatencyCase{399, 10000, 512}, LatencyCase{399, 10000, 7},
                                             LatencyCase{1000, 300, 64}, LatencyCase{1, 5, 1}));

TEST (RenderLoop, EmptyInputRendersNothing)
{
    juce::AudioBuffer<float> empty (1, 0);
    RecordingProcessor processor;
    Collector out;

    const auto result = renderStream (streamFromBuffer (empty, 48000.0), processor, 512, out.writer());

    EXPECT_TRUE (result.ok);
    EXPECT_TRUE (processor.blockSizes.empty());
    EXPECT_EQ (result.inputRms, 0.0);
}

TEST (RenderLoop, ReadAndWriteFailuresStopWithAnError)
{
    const auto input = ramp (1, 1000);
    RecordingProcessor processor;

    auto failingRead = streamFromBuffer (input, 48000.0);
    failingRead.read = [] (juce::AudioBuffer<float>& block, juce::int64 position)
    { return position < 512 ? block.getNumSamples() : -1; };
    const auto readResult = renderStream (failingRead, processor, 512, [] (const auto&) { return true; });
    EXPECT_FALSE (readResult.ok);
    EXPECT_TRUE (readResult.error.contains ("reading")) << readResult.error;

    const auto writeResult =
        renderStream (streamFromBuffer (input, 48000.0), processor, 512, [] (const auto&) { return false; });
    EXPECT_FALSE (writeResult.ok);
    EXPECT_TRUE (writeResult.error.contains ("writing")) << writeResult.error;
}

// Puts out a NaN or an infinity once it has seen `after` samples.
class BrokenProcessor : public RecordingProcessor
{
public:
    explicit BrokenProcessor (float badValue) : bad (badValue) {}

    void process (juce::AudioBuffer<float>& block) override
    {
        RecordingProcessor::process (block);
        for (int i = 0; i < block.getNumSamples(); ++i, ++seen)
            if (seen == 700)
                block.setSample (block.getNumChannels() - 1, i, bad);
    }

    float bad;
    int seen = 0;
};

TEST (RenderLoop, ANonFiniteOutputSampleFailsTheRender)
{
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        BrokenProcessor processor (bad);
        Collector out;

        const auto result = renderStream (streamFromBuffer (ramp (2, 2000), 48000.0), processor, 256, out.writer());

        EXPECT_FALSE (result.ok);
        EXPECT_TRUE (result.error.contains ("NaN or infinite sample at sample 700")) << result.error;
        EXPECT_LT (out.length, 2000);
    }
}

TEST (RenderLoop, EngineAtMixZeroPassesTheInputThrough)
{
    const auto input = ramp (2, 3000);
    EngineBlockProcessor engine ({0.5f, 0.5f, 0.0f, 0.5f, 1});
    Collector out;

    ASSERT_TRUE (renderStream (streamFromBuffer (input, 48000.0), engine, 256, out.writer()).ok);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ (out.written.getSample (c, i), input.getSample (c, i));
}

} // namespace

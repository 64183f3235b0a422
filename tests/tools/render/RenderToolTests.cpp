#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>
#include <ostream>

namespace
{

struct ToolRun
{
    int exitCode = -1;
    juce::String output;
};

// Runs the built velto-render, capturing either its stdout or its stderr.
ToolRun runTool (const juce::StringArray& args, bool captureErrors)
{
    juce::StringArray command { VELTO_RENDER_PATH };
    command.addArray (args);

    juce::ChildProcess process;
    if (! process.start (command, captureErrors ? juce::ChildProcess::wantStdErr : juce::ChildProcess::wantStdOut))
        return {};
    const auto output = process.readAllProcessOutput();
    if (! process.waitForProcessToFinish (60000))
        return {};
    return { (int) process.getExitCode(), output };
}

void writeWav (const juce::File& file, int channels, double rate, int length, int bits = 16)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, 0.4f * (float) std::sin (0.05 * i * (c + 1)));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, length);
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("velto-render-test", "");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
};

TEST_F (RenderTool, RendersAMonoFileToFloatWavAtTheSameRateAndLength)
{
    const auto in = folder.getChildFile ("tiny.wav"), out = folder.getChildFile ("tiny-out.wav");
    writeWav (in, 1, 22050.0, 3000);

    const auto run = runTool ({ in.getFullPathName(), "-o", out.getFullPathName(), "--wear", "60", "--tape", "chrome" }, false);

    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("RMS")) << run.output;
    EXPECT_TRUE (run.output.contains ("real time")) << run.output;
    const auto reader = openWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->sampleRate, 22050.0);
    EXPECT_EQ (reader->lengthInSamples, 3000);
}

TEST_F (RenderTool, StereoAtMixZeroComesBackUnchanged)
{
    const auto in = folder.getChildFile ("stereo.wav"), out = folder.getChildFile ("stereo-out.wav");
    writeWav (in, 2, 96000.0, 2500);

    const auto run = runTool ({ in.getFullPathName(), "--output=" + out.getFullPathName(), "--mix", "0", "--block", "100" }, false);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto original = openWav (in), rendered = openWav (out);
    ASSERT_NE (rendered, nullptr);
    juce::AudioBuffer<float> a (2, 2500), b (2, 2500);
    original->read (&a, 0, 2500, 0, true, true);
    rendered->read (&b, 0, 2500, 0, true, true);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2500; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "channel " << c << ", sample " << i;
}

TEST_F (RenderTool, RendersTheDemoWithoutAnInputFile)
{
    const auto out = folder.getChildFile ("demo.wav");

    const auto run = runTool ({ "-o", out.getFullPathName() }, false);

    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto reader = openWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_GT (reader->lengthInSamples, 5 * 48000);
}

struct BadRun
{
    const char* name;
    const char* inputName; // created in the test folder by `prepare`, or left missing
    void (*prepare) (const juce::File& input);
    juce::StringArray extraArgs;
    const char* message;
};

void PrintTo (const BadRun& r, std::ostream* os)
{
    *os << r.name;
}

class RenderToolError : public RenderTool, public ::testing::WithParamInterface<BadRun>
{
};

TEST_P (RenderToolError, FailsWithOneLineOnStderrAndNoOutputFile)
{
    const auto& c = GetParam();
    const auto in = folder.getChildFile (c.inputName), out = folder.getChildFile ("out.wav");
    if (c.prepare != nullptr)
        c.prepare (in);

    juce::StringArray args { in.getFullPathName(), "-o", out.getFullPathName() };
    args.addArray (c.extraArgs);
    const auto run = runTool (args, true);

    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.startsWith ("velto-render: error: ")) << run.output;
    EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << run.output;
    EXPECT_FALSE (out.exists());
}

INSTANTIATE_TEST_SUITE_P (
    Inputs, RenderToolError,
    ::testing::Values (
        BadRun { "missingFile", "nothing.wav", nullptr, {}, "no such file" },
        BadRun { "notAWav", "notes.wav", [] (const juce::File& f) { f.replaceWithText ("not audio at all"); }, {},
                 "not a readable WAV file" },
        BadRun { "threeChannels", "surround.wav", [] (const juce::File& f) { writeWav (f, 3, 48000.0, 100); }, {},
                 "3 channels" },
        BadRun { "wordForANumber", "x.wav", [] (const juce::File& f) { writeWav (f, 1, 48000.0, 100); },
                 { "--wear", "lots" }, "--wear expects a percentage" },
        BadRun { "outOfRange", "x.wav", [] (const juce::File& f) { writeWav (f, 1, 48000.0, 100); },
                 { "--mix", "150" }, "--mix expects a percentage" }),
    [] (const auto& test) { return std::string (test.param.name); });

} // namespace

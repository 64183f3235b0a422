/*
 * Checks that rendering gives the same samples whether the engine runs directly or through the
 * built plug-in. RenderPaths parses a set of options, renders a fixed test signal through an
 * EngineBlockProcessor and a loaded PluginBlockProcessor in blocks, and compares the results.
 * CommandLine does the same through the render executable for the VST3 and LV2 bundles. Further
 * tests run the executable beside a broken LV2 bundle, interrupt it at growing delays to check
 * that no temporary folder is left, check its exit code for a missing bundle, and check how
 * --plugin is parsed.
 */
#include <gtest/gtest.h>

#include "AudioTestFiles.h"
#include "EngineBlockProcessor.h"
#include "HostedPlugin.h"
#include "PluginBlockProcessor.h"
#include "Render.h"
#include "RenderOptions.h"
#include "ToolRun.h"

#include <cmath>
#include <csignal>
#include <optional>

namespace
{
// Tones, a burst of noise and a silent tail, so the decaying filters get their say as well.
juce::AudioBuffer<float> testSignal (int numChannels, double sampleRate)
{
    // 1.5 seconds, e.g. 72000 samples at 48 kHz; channel c carries a sine at 110 + 55c Hz, so
    // stereo gives 110 and 165 Hz, with noise from 0.6 to 0.7 s and zeros from 1.0 s on.
    const auto length = (int)(1.5 * sampleRate);
    juce::AudioBuffer<float> buffer (numChannels, length);
    // A fixed seed gives engine and plug-in the same noise; one generator runs through channel 0
    // before channel 1, so the two channels get different noise.
    juce::Random random (7);

    for (int c = 0; c < numChannels; ++c)
    {
        for (int i = 0; i < length; ++i)
        {
            const auto t = (double)i / sampleRate;
            const auto tone = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + 55.0 * c) * t);
            const auto noise = t > 0.6 && t < 0.7 ? 0.3 * (random.nextDouble() * 2.0 - 1.0) : 0.0;
            buffer.setSample (c, i, t < 1.0 ? (float)(tone + noise) : 0.0f);
        }
    }

    return buffer;
}

juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, double sampleRate, BlockProcessor& processor,
                                 int blockSize)
{
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    int written = 0;
    // Blocks are copied to consecutive positions tracked by written; a failed render is reported
    // as a test failure, but the partly filled output is still returned.
    const auto result = renderStream (streamFromBuffer (input, sampleRate), processor, blockSize,
                                      [&] (const juce::AudioBuffer<float>& block)
                                      {
                                          for (int c = 0; c < block.getNumChannels(); ++c)
                                              output.copyFrom (c, written, block, c, 0, block.getNumSamples());
                                          written += block.getNumSamples();
                                          return true;
                                      });
    EXPECT_TRUE (result.ok) << result.error;
    return output;
}

// One RenderPaths case: a test name, command-line options, and the channel count and sample rate
// of the test signal.
struct PathCase
{
    const char* name;
    juce::StringArray options;
    int numChannels;
    double sampleRate;
};

class RenderPaths : public testing::TestWithParam<PathCase>
{
};
} // namespace

// Parses the case's options as the tool would, so both paths share one set of settings, including
// the block size.
TEST_P (RenderPaths, EngineAndPluginGiveTheSameSamples)
{
    const auto& c = GetParam();
    const auto parsed = parseRenderOptions (c.options, juce::File::getCurrentWorkingDirectory());
    ASSERT_TRUE (parsed.options.has_value()) << parsed.error;
    const auto& options = *parsed.options;

    const auto input = testSignal (c.numChannels, c.sampleRate);

    EngineBlockProcessor engine (engineControlsFrom (options), options.studio);
    const auto viaEngine = render (input, c.sampleRate, engine, options.blockSize);

    // The plug-in is loaded with the same channel count, rate and block size the engine renders
    // at.
    auto loaded = PluginBlockProcessor::load (defaultPluginBundle(), pluginSettingsFrom (options), c.sampleRate,
                                              c.numChannels, options.blockSize);
    ASSERT_NE (loaded.processor, nullptr) << loaded.error;
    const auto viaPlugin = render (input, c.sampleRate, *loaded.processor, options.blockSize);

    audiotest::expectSameSamples (viaPlugin, viaEngine);
    // Guards against both paths giving silence, which would compare equal.
    EXPECT_GT (viaEngine.getRMSLevel (0, 0, viaEngine.getNumSamples()), 0.01f);

    // With the dry aligned, the render is moved back by the latency, as a host would: at Mix 0 it
    // is the input itself.
    if (options.studio.alignDry && options.mixPercent == 0.0f)
        audiotest::expectSameSamples (viaEngine, input);
}

// Cases cover defaults, values set by hand, extremes with 7-sample blocks, fractional values in
// mono, a 4096-sample block, and the studio options; each test is named after its case.
INSTANTIATE_TEST_SUITE_P (
    VeltoRender, RenderPaths,
    testing::Values (PathCase{"Defaults", {}, 2, 48000.0},
                     PathCase{"SetByHand",
                              {"--wobble", "40", "--wear", "55", "--mix", "80", "--drive", "35", "--tape", "chrome"},
                              2,
                              44100.0},
                     PathCase{"Extremes",
                              {"--wobble", "100", "--wear", "100", "--drive", "100", "--tape", "metal", "--block", "7"},
                              2,
                              96000.0},
                     PathCase{"FractionalMono",
                              {"--wobble", "12.34", "--wear", "0.05", "--mix", "66.66", "--drive", "99.95"},
                              1,
                              48000.0},
                     PathCase{"DryMono", {"--mix", "0", "--wear", "0", "--block", "4096"}, 1, 22050.0},
                     PathCase{"StudioOptions", {"--align-dry", "--linked-wow", "--mix", "50", "--wobble", "80"}, 2, 48000.0},
                     PathCase{"AlignedDryOnly", {"--align-dry", "--mix", "0", "--block", "16"}, 2, 44100.0}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

namespace
{
int runRender (const juce::StringArray& args)
{
    return runTool (VELTO_RENDER_PATH, args).exitCode;
}
} // namespace

// Parameterised by a function returning a hosted format, whose bundle and name the tests read.
class CommandLine : public testing::TestWithParam<hostedvelto::Format (*)()>
{
};

// Renders one file twice through the render executable, once by the engine and once through the
// format's bundle.
TEST_P (CommandLine, GivesTheSameFileThroughThePlugin)
{
    const audiotest::ScratchFolder folder ("velto-paths");
    const auto input = folder / "in.wav";
    audiotest::writeWav (input, testSignal (2, 44100.0), 44100.0, 32, true);

    const juce::StringArray settings{"--wear", "45", "--drive", "20", "--tape", "metal"};
    auto engineArgs = juce::StringArray{input.getFullPathName(), "-o", (folder / "engine.wav").getFullPathName()};
    auto pluginArgs = juce::StringArray{input.getFullPathName(), "-o", (folder / "plugin.wav").getFullPathName(),
                                        "--plugin", GetParam()().bundle.getFullPathName()};
    // The same settings are appended to both argument lists, so only --plugin differs between the
    // runs.
    engineArgs.addArray (settings);
    pluginArgs.addArray (settings);

    EXPECT_EQ (runRender (engineArgs), 0);
    EXPECT_EQ (runRender (pluginArgs), 0);

    const auto viaEngine = audiotest::readWav (folder / "engine.wav");
    const auto viaPlugin = audiotest::readWav (folder / "plugin.wav");
    ASSERT_GT (viaEngine.getNumSamples(), 0);
    audiotest::expectSameSamples (viaPlugin, viaEngine);
}

// Copied into a folder whose name is not ASCII, each bundle still renders what the engine renders.
TEST_P (CommandLine, RendersABundleFromAFolderWithANonAsciiName)
{
    const audiotest::ScratchFolder folder ("velto-paths");
    const auto built = GetParam()().bundle;
    const auto shelf = folder / juce::String::fromUTF8 ("B\xc3\xa4nder f\xc3\xbcr T\xc3\xb6ne");
    const auto copy = shelf.getChildFile (built.getFileName());
    // Copies the whole bundle directory under a folder whose name is non-ASCII UTF-8; neither run
    // below passes settings, so both render with the defaults.
    ASSERT_TRUE (shelf.createDirectory() && built.copyDirectoryTo (copy));
    const auto input = folder / "in.wav";
    audiotest::writeWav (input, testSignal (2, 48000.0), 48000.0, 32, true);

    const auto viaPlugin =
        runTool (VELTO_RENDER_PATH, {input.getFullPathName(), "-o", (folder / "plugin.wav").getFullPathName(),
                                     "--plugin", copy.getFullPathName()});
    ASSERT_EQ (viaPlugin.exitCode, 0) << viaPlugin.err;
    ASSERT_EQ (runRender ({input.getFullPathName(), "-o", (folder / "engine.wav").getFullPathName()}), 0);

    audiotest::expectSameSamples (audiotest::readWav (folder / "plugin.wav"),
                                  audiotest::readWav (folder / "engine.wav"));
}

INSTANTIATE_TEST_SUITE_P (VeltoRender, CommandLine, testing::Values (hostedvelto::vst3, hostedvelto::lv2),
                          [] (const auto& testInfo) { return testInfo.param().name.toStdString(); });

// An LV2 host that reads every bundle it can find is at the mercy of the worst of them: the render
// reads only the bundle it is given, so one that would crash the parser elsewhere in ~/.lv2 changes
// nothing.
TEST (VeltoRender, RendersTheLv2BesideABrokenBundleInTheUsersFolder)
{
    const audiotest::ScratchFolder folder ("velto-neighbours");
    const auto home = folder / "home", temporary = folder / "tmp", input = folder / "in.wav";
    const auto broken = home.getChildFile (".lv2/Broken.lv2/manifest.ttl");
    ASSERT_TRUE (broken.getParentDirectory().createDirectory() && temporary.createDirectory());
    // The manifest opens 50000 nested brackets and never closes them; the render must not read it
    // at all.
    ASSERT_TRUE (
        broken.replaceWithText ("<urn:x:s> <urn:x:p> " + juce::String::repeatedString ("[ <urn:x:p> ", 50000)));
    audiotest::writeWav (input, testSignal (2, 48000.0), 48000.0, 32, true);

    ToolLaunch launch;
    // HOME points into the scratch folder so the broken bundle sits in that user's .lv2, and
    // TMPDIR lets the test see what the run leaves behind.
    launch.environment.set ("HOME", home.getFullPathName());
    launch.environment.set ("TMPDIR", temporary.getFullPathName());
    const auto run = runTool (VELTO_RENDER_PATH,
                              {input.getFullPathName(), "-o", (folder / "out.wav").getFullPathName(), "--plugin",
                               hostedvelto::lv2().bundle.getFullPathName()},
                              launch);

    ASSERT_EQ (run.exitCode, 0) << "signal " << run.signal << ": " << run.err;
    // 1.5 s at 48 kHz is 72000 samples, the whole input.
    EXPECT_EQ (audiotest::readWav (folder / "out.wav").getNumSamples(), 72000);
    // Nothing may remain in the temporary folder after a normal run.
    EXPECT_EQ (temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// JUCE's LV2 hosting keeps a folder of LV2's core bundles in the temporary folder while it
// loads: an interrupt at any moment, during the load or after it, must leave none behind.
TEST (VeltoRender, AnInterruptedLv2RenderLeavesNoTemporaryFolder)
{
    const audiotest::ScratchFolder folder ("velto-interrupted");
    const auto temporary = folder / "tmp", input = folder / "in.wav";
    ASSERT_TRUE (temporary.createDirectory());
    audiotest::writeWav (input, testSignal (2, 48000.0), 48000.0, 32, true);

    // The whole render takes some 80 ms here, the load most of it.
    for (int delayMs = 0; delayMs <= 100; delayMs += 10)
    {
        ToolLaunch launch;
        launch.environment.set ("TMPDIR", temporary.getFullPathName());
        // Runs while the tool is alive and sends SIGTERM after delayMs: at 0 ms the signal lands
        // during start-up, and near 100 ms the render may already have finished.
        launch.whileRunning = [delayMs] (int pid)
        {
            juce::Thread::sleep (delayMs);
            ::kill (pid, SIGTERM);
        };
        const auto run = runTool (VELTO_RENDER_PATH,
                                  {input.getFullPathName(), "-o", (folder / "out.wav").getFullPathName(), "--plugin",
                                   hostedvelto::lv2().bundle.getFullPathName()},
                                  launch);

        // Either the signal ended the run or the render had already finished with exit code 0.
        EXPECT_TRUE (run.signal == SIGTERM || run.exitCode == 0) << delayMs << " ms: " << run.err;
        EXPECT_EQ (temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << delayMs << " ms";
        // The folder is emptied and recreated so each delay is judged on its own.
        temporary.deleteRecursively();
        temporary.createDirectory();
    }
}

TEST (VeltoRender, ReportsAMissingBundle)
{
    // A bundle that does not exist gives exit code 1 and no output file.
    EXPECT_EQ (runRender ({"--plugin", "/nonexistent/Velto.vst3", "-o", "/tmp/velto-never-written.wav"}), 1);
    EXPECT_FALSE (juce::File ("/tmp/velto-never-written.wav").exists());
}

namespace
{
// parses says whether parsing should succeed; an unset bundle means no --plugin option at all, and
// an empty one means --plugin without a path, which selects the built bundle; hasInput says
// whether an input file is expected.
struct PluginOptionCase
{
    juce::StringArray args;
    bool parses;
    std::optional<juce::String> bundle; // relative to the working folder; empty: the built bundle
    bool hasInput;
};

class PluginOption : public testing::TestWithParam<PluginOptionCase>
{
};
} // namespace

TEST_P (PluginOption, TakesAnOptionalBundlePath)
{
    const auto folder = juce::File ("/work/sessions");
    const auto parsed = parseRenderOptions (GetParam().args, folder);
    ASSERT_EQ (parsed.options.has_value(), GetParam().parses) << parsed.error;

    if (!GetParam().parses)
        return;

    const auto& options = *parsed.options;
    ASSERT_EQ (options.plugin.has_value(), GetParam().bundle.has_value());

    if (GetParam().bundle.has_value())
    {
        // An empty bundle expects a default juce::File; otherwise the path is resolved against
        // /work/sessions.
        const auto expected = GetParam().bundle->isEmpty() ? juce::File() : folder.getChildFile (*GetParam().bundle);
        EXPECT_EQ (*options.plugin, expected);
    }

    EXPECT_EQ (!options.inputs.empty(), GetParam().hasInput);
}

INSTANTIATE_TEST_SUITE_P (
    VeltoRender, PluginOption,
    testing::Values (PluginOptionCase{{}, true, std::nullopt, false},
                     PluginOptionCase{{"--plugin"}, true, juce::String(), false},
                     PluginOptionCase{{"--plugin", "song.wav"}, true, juce::String(), true},
                     PluginOptionCase{{"--plugin", "x/Velto.vst3"}, true, juce::String ("x/Velto.vst3"), false},
                     PluginOptionCase{
                         {"--plugin", "x/Velto.vst3/", "in.wav"}, true, juce::String ("x/Velto.vst3/"), true},
                     PluginOptionCase{{"--plugin=/opt/Velto.vst3"}, true, juce::String ("/opt/Velto.vst3"), false},
                     PluginOptionCase{{"--plugin", "x/Velto.lv2", "in.wav"}, true, juce::String ("x/Velto.lv2"), true},
                     PluginOptionCase{{"--plugin="}, false, std::nullopt, false}));

// What becomes of the output file: only a whole render replaces it, and replacing it keeps what a
// user set on it.
#include "AudioTestFiles.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using audiotest::sine;

// Fixture for the output-file tests: a scratch folder, a helper that runs the built tool on one
// input with -o, and a count of hidden entries.
class RenderOutput : public ::testing::Test
{
protected:
    audiotest::ScratchFolder folder{"velto-render-output"};

    // Runs the tool whose path is fixed at build time, with a 60-second timeout. launch can add
    // environment variables or a callback that runs while the process is alive.
    ToolRun render (const juce::File& in, const juce::File& out, const ToolLaunch& launch = {})
    {
        return runTool (VELTO_RENDER_PATH, {in.getFullPathName(), "-o", out.getFullPathName()}, launch, 60000);
    }

    // Counts hidden entries as all entries minus the non-hidden ones. The tests expect the
    // render's temporary file to be hidden, so a positive count during a run means writing has
    // begun, and zero after it means nothing was left behind.
    int hiddenFiles() const
    {
        return folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories) -
               folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles);
    }
};

// Returns the permission bits, including setuid, setgid and sticky (mask 07777), or 0 when stat
// fails, so a missing file reads as mode 0.
mode_t permissionsOf (const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The last write of a render (its header) fails or goes missing: the render must fail, and the
// output keep its earlier take.
struct HeaderFault
{
    const char* name;
    // Passed to the preloaded fault library through an environment variable to choose the failure;
    // message is the text expected on stderr.
    const char* fault;
    const char* message;
};

void PrintTo (const HeaderFault& f, std::ostream* os)
{
    *os << f.name;
}

class RenderOutputHeaderFault : public RenderOutput, public ::testing::WithParamInterface<HeaderFault>
{
};

TEST_P (RenderOutputHeaderFault, FailsAndKeepsTheEarlierTake)
{
    const auto in = folder / "in.wav", out = folder / "out.wav";
    audiotest::writeWav (in, sine (2, 48000), 48000.0, 16);
    // Known text in the output lets the test prove that the failed render left it untouched.
    ASSERT_TRUE (out.replaceWithText ("an earlier take"));

    ToolLaunch launch;
    // LD_PRELOAD loads the fault-injecting shared library, whose path is fixed at build time, into
    // the tool process. This makes the header write fail without changing the tool.
    launch.environment.set ("LD_PRELOAD", VELTO_HEADER_WRITE_FAULT);
    launch.environment.set ("VELTO_HEADER_FAULT", GetParam().fault);
    const auto run = render (in, out, launch);

    EXPECT_EQ (run.exitCode, 1) << run.out;
    EXPECT_TRUE (run.err.contains (GetParam().message)) << run.err;
    EXPECT_EQ (out.loadFileAsString(), "an earlier take");
    EXPECT_EQ (hiddenFiles(), 0) << "a temporary file was left behind";
}

// In SilentlyLost the tool must read its output back and compare frame counts: 48000 stereo frames
// written, 0 read. The last argument names each test after its row.
INSTANTIATE_TEST_SUITE_P (LastWrite, RenderOutputHeaderFault,
                          ::testing::Values (HeaderFault{"DiskFull", "enospc", "No space left on device"},
                                             HeaderFault{"SilentlyLost", "lost",
                                                         "reads back as 0 frames, not the 48000 written"}),
                          [] (const auto& test) { return std::string (test.param.name); });

TEST_F (RenderOutput, AReplacedFileKeepsItsPermissions)
{
    const auto in = folder / "in.wav", out = folder / "out.wav";
    audiotest::writeWav (in, sine (1, 1000), 48000.0, 16);

    // Each mode is set on the earlier file before rendering, and the replacement must carry the
    // same bits, so a new file created with the default mode would fail at least one row.
    for (const mode_t mode : {0600, 0640, 0664})
    {
        ASSERT_TRUE (out.replaceWithText ("an earlier take"));
        ASSERT_EQ (::chmod (out.getFullPathName().toRawUTF8(), mode), 0);

        const auto run = render (in, out);

        ASSERT_EQ (run.exitCode, 0) << run.err;
        // Checking 1000 samples shows the render really replaced the text, not just that the mode
        // survived.
        EXPECT_EQ (audiotest::readWav (out).getNumSamples(), 1000);
        // std::oct prints the expected mode in octal when the check fails.
        EXPECT_EQ (permissionsOf (out), mode) << std::oct << mode;
    }
}

// A file the render would have to part from its protection or from its other names stays as it
// is, with a message that says why.
struct KeptTarget
{
    const char* name;
    // Changes the target or its folder just before the run so that the tool must refuse it.
    void (*protect) (const juce::File& target, const juce::File& folder);
    const char* message;
};

void PrintTo (const KeptTarget& k, std::ostream* os)
{
    *os << k.name;
}

class RenderOutputKeptTarget : public RenderOutput, public ::testing::WithParamInterface<KeptTarget>
{
};

TEST_P (RenderOutputKeptTarget, IsRefusedAndLeftAsItWas)
{
    const auto in = folder / "in.wav", out = folder / "out.wav";
    audiotest::writeWav (in, sine (1, 1000), 48000.0, 16);
    ASSERT_TRUE (out.replaceWithText ("an earlier take"));
    // Protection comes after writing the earlier take, since a read-only file could not be written
    // first.
    GetParam().protect (out, folder.get());
    // Recorded after protection, so the later check shows the tool did not change the mode to get
    // around it.
    const auto modeBefore = permissionsOf (out);

    const auto run = render (in, out);

    EXPECT_EQ (run.exitCode, 1);
    // The error must start with the tool's prefix followed by the quoted output path.
    EXPECT_TRUE (run.err.startsWith ("velto-render: error: '" + out.getFullPathName() + "'")) << run.err;
    EXPECT_TRUE (run.err.contains (GetParam().message)) << run.err;
    EXPECT_EQ (out.loadFileAsString(), "an earlier take");
    EXPECT_EQ (permissionsOf (out), modeBefore);
    EXPECT_EQ (hiddenFiles(), 0);
}

// ReadOnly sets the target to 0444. HardLinked gives it a second name in the same folder, so its
// link count is 2, and renaming a new file over the target would leave other-name.wav holding the
// old contents.
INSTANTIATE_TEST_SUITE_P (
    Targets, RenderOutputKeptTarget,
    ::testing::Values (KeptTarget{"ReadOnly",
                                  [] (const juce::File& target, const juce::File&)
                                  { ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0444), 0); },
                                  "is read-only; the render does not replace it"},
                       KeptTarget{"HardLinked",
                                  [] (const juce::File& target, const juce::File& folder)
                                  {
                                      ASSERT_EQ (
                                          ::link (target.getFullPathName().toRawUTF8(),
                                                  folder.getChildFile ("other-name.wav").getFullPathName().toRawUTF8()),
                                          0);
                                  },
                                  "has 2 hard links"}),
    [] (const auto& test) { return std::string (test.param.name); });

// 251 't's plus '.wav' make 255 bytes, so any temporary name the tool derives by adding to this
// name would exceed the limit.
TEST_F (RenderOutput, WritesTheLongestNameTheFolderTakes)
{
    const auto in = folder / "in.wav";
    const auto out = folder / (juce::String::repeatedString ("t", 251) + ".wav"); // 255 bytes, the limit
    audiotest::writeWav (in, sine (1, 1000), 48000.0, 16);

    const auto run = render (in, out);

    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (audiotest::readWav (out).getNumSamples(), 1000);
}

// A mono 16-bit WAV of `seconds` of silence that takes no room on disk: long enough to interrupt.
void writeLongSilence (const juce::File& file, int seconds)
{
    // Mono 16-bit at 48 kHz takes seconds × 48000 × 2 bytes; 1200 seconds gives 115,200,000, well
    // inside uint32.
    const juce::uint32 dataBytes = (juce::uint32)seconds * 48000u * 2u;
    juce::MemoryOutputStream header;
    header.write ("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 36 bytes for the WAVE tag, the fmt
    // chunk and the data chunk header, plus the data.
    header.writeInt ((int)(36 + dataBytes));
    header.write ("WAVEfmt ", 8);
    // fmt chunk of 16 bytes: format 1 (PCM), 1 channel, 48000 Hz, 96000 bytes per second, 2-byte
    // frames, 16 bits.
    header.writeInt (16);
    header.writeShort (1);
    header.writeShort (1);
    header.writeInt (48000);
    header.writeInt (48000 * 2);
    header.writeShort (2);
    header.writeShort (16);
    header.write ("data", 4);
    header.writeInt ((int)dataBytes);
    ASSERT_TRUE (file.replaceWithData (header.getData(), header.getDataSize()));
    // Extending the file with truncate adds bytes that read as zeros; on file systems with sparse
    // files they take no disk blocks.
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t)(header.getDataSize() + dataBytes)), 0);
}

class RenderOutputInterrupted : public RenderOutput, public ::testing::WithParamInterface<int>
{
};

TEST_P (RenderOutputInterrupted, RemovesItsTemporaryFileAndEndsByTheSignal)
{
    const auto in = folder / "long.wav", out = folder / "out.wav";
    // Twenty minutes of input keeps the render busy long enough for the signal to arrive while it
    // is still writing.
    writeLongSilence (in, 1200);
    ASSERT_TRUE (out.replaceWithText ("an earlier take"));

    ToolLaunch launch;
    bool sawTemporaryFile = false;
    // Runs while the tool runs. It polls every millisecond, up to 10000 times, until a hidden
    // temporary file appears, then sends the signal under test. The signal is sent even if no file
    // appeared, and the assertion after the run reports that case.
    launch.whileRunning = [&] (int pid)
    {
        for (int wait = 0; wait < 10000 && !sawTemporaryFile; ++wait)
        {
            sawTemporaryFile = hiddenFiles() > 0;
            juce::Thread::sleep (1);
        }
        ::kill (pid, GetParam());
    };
    const auto run = render (in, out, launch);

    ASSERT_TRUE (sawTemporaryFile) << "the render never started writing: " << run.err;
    // The tool must still end by the same signal after removing its temporary file, rather than
    // exiting with a normal code.
    EXPECT_EQ (run.signal, GetParam()) << run.err;
    EXPECT_EQ (out.loadFileAsString(), "an earlier take");
    EXPECT_EQ (hiddenFiles(), 0) << "a temporary file was left behind";
}

// Names each case after the signal it sends.
INSTANTIATE_TEST_SUITE_P (Signals, RenderOutputInterrupted, ::testing::Values (SIGINT, SIGTERM),
                          [] (const auto& test) { return std::string (test.param == SIGINT ? "Sigint" : "Sigterm"); });
} // namespace

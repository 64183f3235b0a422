/*
 * Runs the built render tool as a separate process on generated audio and checks its output file,
 * its stdout summary and its stderr errors. Inputs are made in a scratch folder with the shared
 * helpers, with libsndfile for other containers and sample formats, or as raw bytes where a header
 * must say something unusual: an odd bit width, a data size larger than the file, or a FLAC of
 * unknown length. Most tests render at mix 0, so the output can be compared with what the input
 * file holds. Parameterised suites cover formats, failing inputs and link aliases; the other tests
 * cover the demo, the settings report, non-finite input, refused targets and several inputs with
 * --out-dir.
 */
#include "AudioTestFiles.h"
#include "ToolRun.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using audiotest::sine;

// Runs the tool at its build-time path with the given arguments; the timeout is in milliseconds.
ToolRun runRender (const juce::StringArray& args, int timeoutMs = 60000)
{
    return runTool (VELTO_RENDER_PATH, args, timeoutMs);
}

// Any container and sample format libsndfile writes.
void writeWithSndfile (const juce::File& file, const juce::AudioBuffer<float>& audio, int sampleRate, int format)
{
    // SF_INFO is zeroed because, for writing, libsndfile reads only the rate, channel count and
    // format set here.
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = audio.getNumChannels();
    info.format = format;
    SNDFILE* sf = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    ASSERT_NE (sf, nullptr) << sf_strerror (nullptr);
    // libsndfile takes frames interleaved: sample i of channel c goes to index i × channels + c.
    std::vector<float> interleaved ((size_t)audio.getNumSamples() * (size_t)info.channels);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < info.channels; ++c)
            interleaved[(size_t)(i * info.channels + c)] = audio.getSample (c, i);
    // sf_writef_float counts frames, not samples, so a full write returns the buffer length.
    EXPECT_EQ (sf_writef_float (sf, interleaved.data(), audio.getNumSamples()), audio.getNumSamples());
    sf_close (sf);
}

// A mono PCM WAV with `bits` significant bits (12 or 20, say) left-aligned in whole bytes, as
// recorders write them; returns the samples as the file holds them.
juce::AudioBuffer<float> writeOddWidthWav (const juce::File& file, int bits, int length)
{
    // Whole bytes per sample: 12 bits need 2 bytes and 20 bits need 3.
    const int bytes = (bits + 7) / 8;
    const auto audio = sine (1, length);
    juce::AudioBuffer<float> stored (1, length);
    juce::MemoryOutputStream data;
    // 2^(bits-1) is 2048 for 12 bits and 524288 for 20.
    const double full = std::ldexp (1.0, bits - 1);
    for (int i = 0; i < length; ++i)
    {
        // Scaling by full - 1 keeps +1.0 within the largest positive code. stored keeps value /
        // full, the sample as a reader that divides by 2^(bits-1) would see it.
        const auto value = (juce::int64)std::lround (audio.getSample (0, i) * (full - 1.0));
        stored.setSample (0, i, (float)((double)value / full));
        // Moves the value into the top bits of its bytes: 12 bits in 2 bytes shift left by 4, and
        // 20 bits in 3 bytes also shift by 4.
        const auto aligned = (juce::uint64) (value * (juce::int64)1 << (bytes * 8 - bits));
        // Written low byte first, the little-endian order WAV uses.
        for (int b = 0; b < bytes; ++b)
            data.writeByte ((char)((aligned >> (8 * b)) & 0xff));
    }

    juce::MemoryOutputStream wav;
    wav.write ("RIFF", 4);
    wav.writeInt (36 + (int)data.getDataSize());
    wav.write ("WAVEfmt ", 8);
    wav.writeInt (16);
    wav.writeShort (1); // PCM
    wav.writeShort (1);
    wav.writeInt (48000);
    // Byte rate and block align for one channel follow from the byte width, while the bits field
    // holds the smaller significant width, so a reader must handle a width narrower than its
    // container.
    wav.writeInt (48000 * bytes);
    wav.writeShort ((short)bytes);
    wav.writeShort ((short)bits);
    wav.write ("data", 4);
    wav.writeInt ((int)data.getDataSize());
    wav << data.getMemoryBlock();
    file.replaceWithData (wav.getData(), wav.getDataSize());
    return stored;
}

// Rewrites the size field of the "data" chunk.
void declareDataBytes (const juce::File& file, juce::uint32 bytes)
{
    // Takes the first 'data' found in the file as the chunk tag and overwrites the 4 size bytes
    // right after it.
    juce::MemoryBlock content;
    ASSERT_TRUE (file.loadFileAsData (content));
    const char* begin = static_cast<const char*> (content.getData());
    const char* const tag = "data";
    const char* found = std::search (begin, begin + content.getSize(), tag, tag + 4);
    ASSERT_NE (found, begin + content.getSize());
    // swapIfBigEndian yields little-endian bytes on any host, matching WAV.
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian (bytes);
    content.copyFrom (&littleEndian, (size_t)(found - begin) + 4, 4);
    ASSERT_TRUE (file.replaceWithData (content.getData(), content.getSize()));
}

bool allFinite (const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (!std::isfinite (audio.getSample (c, i)))
                return false;
    return true;
}

class RenderTool : public ::testing::Test
{
protected:
    audiotest::ScratchFolder folder{"velto-render-test"};
};

TEST_F (RenderTool, RendersAMonoFileToFloatWavAtTheSameRateAndLength)
{
    const auto in = folder / "tiny.wav", out = folder / "tiny-out.wav";
    // At 22050 Hz and 3000 samples, the output must keep both the rate and the length, written as
    // 32-bit float WAV.
    audiotest::writeWav (in, sine (1, 3000), 22050.0, 16);

    const auto run =
        runRender ({in.getFullPathName(), "-o", out.getFullPathName(), "--wear", "60", "--tape", "chrome"});

    ASSERT_EQ (run.exitCode, 0) << run.err;
    // The stdout summary must report an RMS level and the speed against real time.
    EXPECT_TRUE (run.out.contains ("RMS")) << run.out;
    EXPECT_TRUE (run.out.contains ("real time")) << run.out;
    const auto reader = audiotest::openWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->sampleRate, 22050.0);
    EXPECT_EQ (reader->lengthInSamples, 3000);
}

TEST_F (RenderTool, StereoAtMixZeroComesBackUnchanged)
{
    const auto in = folder / "stereo.wav", out = folder / "stereo-out.wav";
    audiotest::writeWav (in, sine (2, 2500), 96000.0, 16);

    // --block 100 cuts the 2500 frames into 25 blocks, so matching the input at mix 0 shows that
    // block boundaries leave the dry signal untouched. The output is given in the '=' form.
    const auto run =
        runRender ({in.getFullPathName(), "--output=" + out.getFullPathName(), "--mix", "0", "--block", "100"});

    ASSERT_EQ (run.exitCode, 0) << run.err;
    audiotest::expectSameSamples (audiotest::readWav (out), audiotest::readWav (in));
}

TEST_F (RenderTool, RendersTheDemoWithoutAnInputFile)
{
    const auto out = folder / "demo.wav";

    const auto run = runRender ({"-o", out.getFullPathName()});

    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto reader = audiotest::openWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    // More than five seconds of 48 kHz stereo; the demo's exact length is not pinned.
    EXPECT_GT (reader->lengthInSamples, 5 * 48000);
}

TEST_F (RenderTool, ReportsTheSettingsOnTheParametersGrid)
{
    const auto in = folder / "x.wav";
    audiotest::writeWav (in, sine (1, 500), 48000.0, 16);

    // The report rounds to one decimal and drops a zero decimal: 12.34 shows as 12.3, 66.66 as
    // 66.7 and 40 as 40. wear was not given, so it reports 30.
    const auto run = runRender ({in.getFullPathName(), "-o", (folder / "y.wav").getFullPathName(), "--wobble", "12.34",
                                 "--mix", "66.66", "--drive", "40"});

    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("wobble 12.3 %, wear 30 %, mix 66.7 %, drive 40 %")) << run.out;
}

// Each container and sample format at mix 0 comes back as the file holds it.
struct FormatCase
{
    const char* name;
    const char* extension;
    int format;
    int bits; // significant bits: the comparison allows one step of that width
};

void PrintTo (const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderFormat : public RenderTool, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P (RenderFormat, ReadsEveryFrameOfTheInput)
{
    const auto& c = GetParam();
    const auto in = folder / (juce::String ("in.") + c.extension), out = folder / "out.wav";
    const auto audio = sine (2, 4000);
    writeWithSndfile (in, audio, 44100, c.format);

    const auto run = runRender ({in.getFullPathName(), "-o", out.getFullPathName(), "--mix", "0"});

    ASSERT_EQ (run.exitCode, 0) << run.err;
    // The tolerance 2^(1 - bits) is one step at that width: 2^-15 for 16 bits, 2^-7 for 8.
    audiotest::expectSameSamples (audiotest::readWav (out), audio, (float)std::ldexp (1.0, 1 - c.bits));
}

// The PCM_32, float and double rows use a 24-bit width, allowing 2^-23, rather than their full
// precision.
INSTANTIATE_TEST_SUITE_P (Containers, RenderFormat,
                          ::testing::Values (FormatCase{"Wav8", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8},
                                             FormatCase{"Wav24", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 24},
                                             FormatCase{"Wav32", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 24},
                                             FormatCase{"WavDouble", "wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 24},
                                             FormatCase{"Aiff16", "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 16},
                                             FormatCase{"AiffFloat", "aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 24},
                                             FormatCase{"Flac24", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 24},
                                             FormatCase{"Rf64Int16", "wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 16},
                                             FormatCase{"W64Double", "w64", SF_FORMAT_W64 | SF_FORMAT_DOUBLE, 24}),
                          [] (const auto& test) { return std::string (test.param.name); });

// A FLAC as streaming encoders write it: STREAMINFO gives the length as 0, "unknown".
void writeFlacOfUnknownLength (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    writeWithSndfile (file, audio, 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    juce::MemoryBlock content;
    ASSERT_TRUE (file.loadFileAsData (content));
    // "fLaC", a 4-byte block header, then STREAMINFO, whose 36-bit sample count fills the low half of
    // byte 21 of the file and bytes 22 to 25.
    auto* bytes = static_cast<juce::uint8*> (content.getData());
    ASSERT_EQ (juce::String::fromUTF8 ((const char*)bytes, 4), "fLaC");
    // Masking with 0xf0 keeps the upper half of byte 21, which belongs to the field before the
    // count.
    bytes[21] &= 0xf0;
    for (int i = 22; i < 26; ++i)
        bytes[i] = 0;
    ASSERT_TRUE (file.replaceWithData (content.getData(), content.getSize()));
}

TEST_F (RenderTool, ReadsAFlacOfUnknownLengthToItsEnd)
{
    const auto in = folder / "streamed.flac", out = folder / "out.wav";
    const auto audio = sine (2, 4000); // not a whole number of blocks: the last one is short
    writeFlacOfUnknownLength (in, audio);

    const auto run = runRender ({in.getFullPathName(), "-o", out.getFullPathName(), "--mix", "0"});

    ASSERT_EQ (run.exitCode, 0) << run.err;
    // One 16-bit step of tolerance, matching the FLAC's PCM_16 samples.
    audiotest::expectSameSamples (audiotest::readWav (out), audio, 1.0f / 32768.0f);
}

TEST_F (RenderTool, ReadsTwelveAndTwentyBitSamples)
{
    for (const int bits : {12, 20})
    {
        const auto in = folder / ("odd" + juce::String (bits) + ".wav"), out = folder / "odd-out.wav";
        const auto stored = writeOddWidthWav (in, bits, 3000);

        const auto run = runRender ({in.getFullPathName(), "-o", out.getFullPathName(), "--mix", "0"});

        ASSERT_EQ (run.exitCode, 0) << bits << " bits: " << run.err;
        // A 1e-7 tolerance means the tool must return the quantised values exactly as stored, not
        // requantise them to a standard width.
        audiotest::expectSameSamples (audiotest::readWav (out), stored, 1.0e-7f);
    }
}

TEST_F (RenderTool, RendersOnlyTheSamplesAFileReallyHolds)
{
    const auto in = folder / "liar.wav", out = folder / "out.wav";
    const auto audio = sine (1, 5000);
    audiotest::writeWav (in, audio, 48000.0, 16);
    // The header now claims 0xFFFFFFF0 bytes while only 10000 follow (5000 samples × 2). The tool
    // must stop at the real end with 5000 samples, and the 20-second timeout fails a run that
    // takes long over the claimed size.
    declareDataBytes (in, 0xFFFFFFF0u);

    const auto run = runRender ({in.getFullPathName(), "-o", out.getFullPathName(), "--mix", "0"}, 20000);

    ASSERT_EQ (run.exitCode, 0) << run.err;
    audiotest::expectSameSamples (audiotest::readWav (out), audio, 1.0f / 32768.0f);
}

TEST_F (RenderTool, ReadsNonFiniteInputAsSilenceAndSaysSo)
{
    const auto in = folder / "bad-samples.wav", out = folder / "out.wav";
    auto audio = sine (2, 2000);
    audio.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    audio.setSample (1, 700, std::numeric_limits<float>::infinity());
    audio.setSample (0, 1500, -std::numeric_limits<float>::infinity());
    // NaN and infinities can only be stored in a float format, so the input is written as 32-bit
    // float.
    audiotest::writeWav (in, audio, 48000.0, 32, true);

    const auto run = runRender ({in.getFullPathName(), "-o", out.getFullPathName()});

    ASSERT_EQ (run.exitCode, 0) << run.err;
    // One NaN and two infinities across both channels are counted in one total, and the level
    // report must not print a NaN or -inf level.
    EXPECT_TRUE (run.out.contains ("3 NaN or infinite samples read as silence")) << run.out;
    EXPECT_FALSE (run.out.containsIgnoreCase ("nan dBFS")) << run.out;
    EXPECT_FALSE (run.out.contains ("-inf")) << run.out;
    const auto rendered = audiotest::readWav (out);
    EXPECT_EQ (rendered.getNumSamples(), 2000);
    EXPECT_TRUE (allFinite (rendered));
    // An RMS above 0.05 shows the rest of the sine came through, rather than the whole output
    // being silenced.
    EXPECT_GT (rendered.getRMSLevel (0, 0, 2000), 0.05f);
}

// Whatever fails, the output's old contents stay as they were and nothing is left beside them.
struct BadRun
{
    const char* name;
    const char* inputName; // created in the test folder by `prepare`, or left missing
    void (*prepare) (const juce::File& input);
    // Appended after the input and the -o pair.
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

TEST_P (RenderToolError, FailsWithOneLineOnStderrAndLeavesTheOutputAlone)
{
    const auto& c = GetParam();
    const auto in = folder / c.inputName, out = folder / "out.wav";
    // A null prepare leaves the input absent, for the missing-file row.
    if (c.prepare != nullptr)
        c.prepare (in);
    ASSERT_TRUE (out.replaceWithText ("an earlier take"));

    juce::StringArray args{in.getFullPathName(), "-o", out.getFullPathName()};
    args.addArray (c.extraArgs);
    const auto run = runRender (args);

    EXPECT_GT (run.exitCode, 0);
    EXPECT_TRUE (run.err.startsWith ("velto-render: error: ")) << run.err;
    EXPECT_TRUE (run.err.contains (c.message)) << run.err;
    // trimEnd drops the final newline, so any newline left means a second line.
    EXPECT_EQ (run.err.trimEnd().indexOfChar ('\n'), -1) << run.err;
    EXPECT_EQ (out.loadFileAsString(), "an earlier take");
    // Equal counts with and without hidden files show no hidden temporary file was left in the
    // folder.
    EXPECT_EQ (
        folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
        folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"))
        << "a temporary file was left behind";
}

// A named pipe: opening it for reading would wait for a writer forever.
void makePipe (const juce::File& file)
{
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
}

// A FLAC file cut off halfway: libsndfile finds out only when the render gets there.
void truncatedFlac (const juce::File& file)
{
    // Halving the file keeps the header whole, so it still opens and the missing half shows only
    // while reading; 200000 frames put the cut well into the audio.
    writeWithSndfile (file, sine (2, 200000), 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    juce::MemoryBlock content;
    file.loadFileAsData (content);
    content.setSize (content.getSize() / 2);
    file.replaceWithData (content.getData(), content.getSize());
}

// The same, from a streaming encoder: with no length to hold it to, the broken last frame gives it away.
void truncatedFlacOfUnknownLength (const juce::File& file)
{
    // With the length field cleared, the reader has no frame count to check against, so only the
    // cut last frame can reveal the damage.
    writeFlacOfUnknownLength (file, sine (2, 200000));
    juce::MemoryBlock content;
    file.loadFileAsData (content);
    content.setSize (content.getSize() / 2);
    file.replaceWithData (content.getData(), content.getSize());
}

// The rows cover a missing file, a pipe, a text file, three channels, zero samples, two cut FLACs,
// and bad option values. Option errors must also leave the output alone and use the same prefix.
INSTANTIATE_TEST_SUITE_P (
    Inputs, RenderToolError,
    ::testing::Values (BadRun{"missingFile", "nothing.wav", nullptr, {}, "no such file"},
                       BadRun{"pipe", "pipe.wav", makePipe, {}, "is not a regular file"},
                       BadRun{"notAudio",
                              "notes.wav",
                              [] (const juce::File& f) { f.replaceWithText ("not audio at all"); },
                              {},
                              "not a readable audio file"},
                       BadRun{"threeChannels",
                              "surround.wav",
                              [] (const juce::File& f) { audiotest::writeWav (f, sine (3, 100), 48000.0, 16); },
                              {},
                              "3 channels"},
                       BadRun{"noSamples",
                              "empty.wav",
                              [] (const juce::File& f) { audiotest::writeWav (f, sine (2, 0), 48000.0, 16); },
                              {},
                              "holds no audio"},
                       BadRun{"cutShort", "cut.flac", truncatedFlac, {}, "reading the input failed"},
                       BadRun{"cutShortOfUnknownLength", "cut.flac", truncatedFlacOfUnknownLength, {},
                              "reading the input failed"},
                       BadRun{"wordForANumber",
                              "x.wav",
                              [] (const juce::File& f) { audiotest::writeWav (f, sine (1, 100), 48000.0, 16); },
                              {"--wear", "lots"},
                              "--wear expects a percentage"},
                       BadRun{"outOfRange",
                              "x.wav",
                              [] (const juce::File& f) { audiotest::writeWav (f, sine (1, 100), 48000.0, 16); },
                              {"--mix", "150"},
                              "--mix expects a percentage"}),
    [] (const auto& test) { return std::string (test.param.name); });

TEST_F (RenderTool, RefusesAFolderAsOutputAndKeepsIt)
{
    const auto in = folder / "in.wav", target = folder / "takes";
    audiotest::writeWav (in, sine (1, 500), 48000.0, 16);
    ASSERT_TRUE (target.createDirectory());
    ASSERT_TRUE (target.getChildFile ("keep.txt").replaceWithText ("mine"));

    // First pass with a file inside the folder, second with it empty; neither run removes or
    // replaces the folder, so its file count stays 1 and then 0.
    for (const auto& files : {juce::StringArray{"keep.txt"}, juce::StringArray{}})
    {
        if (files.isEmpty())
            ASSERT_TRUE (target.getChildFile ("keep.txt").deleteFile());

        const auto run = runRender ({in.getFullPathName(), "-o", target.getFullPathName()});

        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.err.contains ("is a folder")) << run.err;
        EXPECT_TRUE (target.isDirectory());
        EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories), files.size());
    }
}

// A pipe (or a device such as /dev/null) is not replaced by the rendered file.
TEST_F (RenderTool, RefusesAPipeAsOutputAndKeepsIt)
{
    const auto in = folder / "in.wav", target = folder / "listener";
    audiotest::writeWav (in, sine (1, 500), 48000.0, 16);
    makePipe (target);

    const auto run = runRender ({in.getFullPathName(), "-o", target.getFullPathName()});

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.err.contains ("is not a regular file")) << run.err;
    // stat follows the name, and S_ISFIFO confirms that the pipe is still there and was not
    // replaced by a regular file.
    struct stat info{};
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
}

// The output names the input's own file by another way: it must be refused, not overwritten.
struct SameFileCase
{
    const char* name;
    bool linkIsInput; // the link is handed over as the input (else as the output)
    bool hardLink;
};

void PrintTo (const SameFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderToolSameFile : public RenderTool, public ::testing::WithParamInterface<SameFileCase>
{
};

TEST_P (RenderToolSameFile, RefusesToOverwriteTheInput)
{
    const auto& c = GetParam();
    const auto real = folder / "take.wav", link = folder / "alias.wav";
    audiotest::writeWav (real, sine (1, 800), 48000.0, 16);
    const auto original = audiotest::readWav (real);
    const auto target = real.getFullPathName().toStdString(), name = link.getFullPathName().toStdString();
    // alias.wav becomes a hard link or a symbolic link to take.wav.
    ASSERT_EQ (c.hardLink ? ::link (target.c_str(), name.c_str()) : ::symlink (target.c_str(), name.c_str()), 0);

    // In each case one path is the link and the other the real file, so comparing path strings
    // alone cannot show they are the same file.
    const auto input = c.linkIsInput ? link : real, output = c.linkIsInput ? real : link;
    const auto run = runRender ({input.getFullPathName(), "-o", output.getFullPathName()});

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.err.contains ("would overwrite the input")) << run.err;
    // The real file must still hold its original samples after the refusal.
    audiotest::expectSameSamples (audiotest::readWav (real), original);
}

// A hard link has no direction, so the single hard-link row covers both ways round.
INSTANTIATE_TEST_SUITE_P (Links, RenderToolSameFile,
                          ::testing::Values (SameFileCase{"InputThroughSymlink", true, false},
                                             SameFileCase{"OutputThroughSymlink", false, false},
                                             SameFileCase{"HardLink", true, true}),
                          [] (const auto& test) { return std::string (test.param.name); });

TEST_F (RenderTool, RendersSeveralFilesIntoAFolderAndGoesOnPastAFailure)
{
    const auto a = folder / "a.wav", broken = folder / "broken.wav", c = folder / "c.aiff",
               outDir = folder / "rendered";
    // A 24-bit stereo WAV, a text file and a 16-bit mono AIFF: the middle one must fail without
    // stopping the other two.
    audiotest::writeWav (a, sine (2, 1200), 44100.0, 24);
    broken.replaceWithText ("not audio");
    writeWithSndfile (c, sine (1, 900), 48000, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);

    const auto run = runRender ({a.getFullPathName(), broken.getFullPathName(), c.getFullPathName(), "--out-dir",
                                 outDir.getFullPathName(), "--mix", "0"});

    // The exit code is 1 once any file fails, even though the other files rendered.
    EXPECT_EQ (run.exitCode, 1);
    juce::StringArray outLines, errLines;
    outLines.addLines (run.out.trimEnd());
    errLines.addLines (run.err.trimEnd());
    ASSERT_EQ (outLines.size(), 3) << run.out; // the settings, then one line per rendered file
    // Each file is numbered [index/total] in input order; number 2, the failed file, appears only
    // on stderr.
    EXPECT_TRUE (outLines[1].contains ("[1/3] " + a.getFullPathName())) << run.out;
    EXPECT_TRUE (outLines[2].contains ("[3/3] " + c.getFullPathName())) << run.out;
    ASSERT_EQ (errLines.size(), 2) << run.err;
    EXPECT_TRUE (errLines[0].startsWith ("velto-render: error: [2/3] ")) << run.err;
    EXPECT_TRUE (errLines[0].contains ("broken.wav")) << run.err;
    // The summary of failures comes last on stderr.
    EXPECT_TRUE (errLines[1].contains ("1 of 3 files failed")) << run.err;

    EXPECT_EQ (audiotest::readWav (outDir.getChildFile ("a-velto.wav")).getNumSamples(), 1200);
    EXPECT_EQ (audiotest::readWav (outDir.getChildFile ("c-velto.wav")).getNumSamples(), 900);
    EXPECT_FALSE (outDir.getChildFile ("broken-velto.wav").exists());
}

TEST_F (RenderTool, SeveralFilesWithTheSameNameDoNotOverwriteEachOther)
{
    // Both inputs share the base name take, so both map to take-velto.wav in the output folder.
    const auto first = folder / "one/take.wav", second = folder / "two/take.wav", outDir = folder / "out";
    first.getParentDirectory().createDirectory();
    second.getParentDirectory().createDirectory();
    audiotest::writeWav (first, sine (1, 600), 48000.0, 16);
    audiotest::writeWav (second, sine (1, 700), 48000.0, 16);

    const auto run =
        runRender ({first.getFullPathName(), second.getFullPathName(), "--out-dir", outDir.getFullPathName()});

    // The second file fails instead of replacing the first: the output keeps the first file's 600
    // samples.
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.err.contains ("[2/2]")) << run.err;
    EXPECT_EQ (audiotest::readWav (outDir.getChildFile ("take-velto.wav")).getNumSamples(), 600);
}

} // namespace

/*
 * Checks how the render tool's command-line parser turns arguments into options: defaults, input
 * and output naming, both option spellings, the studio flags, tape choice, and the one-line error
 * for each rejected command line. Every test goes through parse. It splits a string on spaces and
 * resolves relative paths against a fixed working directory, so expected files are built with
 * getChildFile on that same directory. The parsed options are then checked directly, mapped to
 * engine controls with engineControlsFrom, or turned into per-input output files with
 * outputFileFor. The last test, after the anonymous namespace, creates plugin bundle folders under
 * a temporary path and checks which one defaultPluginBundleAmong picks.
 */
#include "RenderOptions.h"

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>
#include <vector>

namespace
{

// Relative paths in every test resolve against this directory. The inputs named here never exist
// under it, yet parsing succeeds, so the parser only builds paths and does not open anything.
const juce::File kWorkingDirectory ("/tmp/velto-work");

ParsedOptions parse (const juce::String& commandLine)
{
    // Tokens split on single spaces with no quote characters, so a value can never hold a space
    // and an empty command line gives no arguments; '--wear=12.5' reaches the parser as one token,
    // which it splits itself.
    return parseRenderOptions (juce::StringArray::fromTokens (commandLine, " ", ""), kWorkingDirectory);
}

TEST (RenderOptions, NoArgumentsRenderTheDemoWithTheEngineDefaults)
{
    // With no input the output falls back to the demo file name, placed in the working directory.
    const auto parsed = parse ("");
    ASSERT_TRUE (parsed.options);
    const auto& o = *parsed.options;

    EXPECT_TRUE (o.inputs.empty());
    EXPECT_EQ (o.output, kWorkingDirectory.getChildFile ("velto-demo.wav"));
    EXPECT_EQ (o.blockSize, 512);

    // These are compared with a default-constructed EngineControls, so the parser's default
    // percentages stay tied to the engine's own defaults rather than to numbers copied here.
    const auto controls = engineControlsFrom (o);
    const EngineControls defaults;
    // Percent × 0.01 lands within rounding of the engine's own defaults.
    EXPECT_FLOAT_EQ (controls.wobble, defaults.wobble);
    EXPECT_FLOAT_EQ (controls.wear, defaults.wear);
    EXPECT_FLOAT_EQ (controls.mix, defaults.mix);
    EXPECT_FLOAT_EQ (controls.drive, defaults.drive);
    EXPECT_EQ (controls.tape, defaults.tape);
}

TEST (RenderOptions, InputWithoutOutputWritesBesideTheWorkingDirectory)
{
    // A relative input resolves under the working directory. The default output takes the input's
    // base name plus a fixed suffix and lands in the working directory, not beside the input:
    // songs/take1.wav gives take1-velto.wav at the top level.
    const auto parsed = parse ("songs/take1.wav");
    ASSERT_TRUE (parsed.options);
    ASSERT_EQ (parsed.options->inputs.size(), 1u);
    EXPECT_EQ (parsed.options->inputs[0], kWorkingDirectory.getChildFile ("songs/take1.wav"));
    EXPECT_EQ (parsed.options->output, kWorkingDirectory.getChildFile ("take1-velto.wav"));
}

TEST (RenderOptions, SeveralInputsGoIntoTheOutputFolder)
{
    // Two inputs are accepted only with --out-dir; each output keeps its own base name and becomes
    // a .wav (b.aiff gives b-velto.wav), and the folder resolves under the working directory.
    // --mix after the folder shows options may follow inputs.
    const auto parsed = parse ("a.wav songs/b.aiff --out-dir=rendered --mix 50");
    ASSERT_TRUE (parsed.options) << parsed.error;
    const auto& o = *parsed.options;

    ASSERT_EQ (o.inputs.size(), 2u);
    EXPECT_EQ (outputFileFor (o, o.inputs[0]), kWorkingDirectory.getChildFile ("rendered/a-velto.wav"));
    EXPECT_EQ (outputFileFor (o, o.inputs[1]), kWorkingDirectory.getChildFile ("rendered/b-velto.wav"));
}

TEST (RenderOptions, EveryOptionInBothSpellings)
{
    // Mixes the space-separated and '=' forms; the absolute -o path is kept as given instead of
    // being joined to the working directory.
    const auto parsed =
        parse ("in.wav -o /tmp/out.wav --wobble 40 --wear=12.5 --mix 0 --drive 100 --tape metal --block=64");
    ASSERT_TRUE (parsed.options) << parsed.error;
    const auto& o = *parsed.options;

    EXPECT_EQ (o.output, juce::File ("/tmp/out.wav"));
    EXPECT_EQ (o.blockSize, 64);
    const auto controls = engineControlsFrom (o);
    // Compared exactly, so these expectations hold only if the mapping is the float product
    // percent × 0.01f: 40 gives 0.4f, 0 gives 0, 100 gives 1.
    EXPECT_EQ (controls.wobble, 40.0f * 0.01f);
    EXPECT_EQ (controls.wear, 12.5f * 0.01f);
    EXPECT_EQ (controls.mix, 0.0f);
    EXPECT_EQ (controls.drive, 1.0f);
    // 'metal' is tape index 2, as TapeByNameOrIndex also checks.
    EXPECT_EQ (controls.tape, 2);
}

TEST (RenderOptions, StudioOptionsAreFlagsOffUnlessGiven)
{
    // Each row gives a command line and the expected alignDry and linkedWow. The flags work before
    // or after the input and in either order, and the input count stays 1, so a flag is never
    // taken for an input.
    for (const auto& [commandLine, alignDry, linkedWow] :
         {std::tuple{"in.wav", false, false}, std::tuple{"in.wav --align-dry", true, false},
          std::tuple{"--linked-wow in.wav", false, true}, std::tuple{"--linked-wow --align-dry in.wav", true, true}})
    {
        const auto parsed = parse (commandLine);
        ASSERT_TRUE (parsed.options) << parsed.error;
        EXPECT_EQ (parsed.options->studio.alignDry, alignDry) << commandLine;
        EXPECT_EQ (parsed.options->studio.linkedWow, linkedWow) << commandLine;
        EXPECT_EQ (parsed.options->inputs.size(), 1u) << commandLine;
    }
    // The flags take no value, so the '=' form is rejected outright.
    EXPECT_FALSE (parse ("--align-dry=1").options);
}

TEST (RenderOptions, TapeByNameOrIndex)
{
    // Names match in any letter case, and the digits 0 to 2 pick the same three tapes; 3 is
    // rejected in the error table below.
    for (const auto& [text, index] : {std::pair{"ferric", 0}, std::pair{"Chrome", 1}, std::pair{"METAL", 2},
                                      std::pair{"0", 0}, std::pair{"1", 1}, std::pair{"2", 2}})
    {
        // The juce::String wrapper is needed because text is a const char*, and adding two raw
        // pointers would not compile.
        const auto parsed = parse (juce::String ("--tape ") + text);
        ASSERT_TRUE (parsed.options) << text;
        EXPECT_EQ (parsed.options->tape, index) << text;
    }
}

// One rejected command line paired with the text its error message must begin with.
struct BadCommandLine
{
    const char* commandLine;
    const char* messageStart;
};

// gtest finds this overload by argument-dependent lookup and uses it to show the command line when
// a parameter fails, instead of raw pointer values.
void PrintTo (const BadCommandLine& c, std::ostream* os)
{
    *os << "'" << c.commandLine << "'";
}

class RenderOptionsError : public ::testing::TestWithParam<BadCommandLine>
{
};

// Only the start of the message is checked, so the rest can name the offending value. The message
// must also stay on one line.
TEST_P (RenderOptionsError, GivesOneLineNamingTheProblem)
{
    const auto parsed = parse (GetParam().commandLine);
    EXPECT_FALSE (parsed.options);
    EXPECT_TRUE (parsed.error.startsWith (GetParam().messageStart)) << parsed.error;
    EXPECT_FALSE (parsed.error.containsChar ('\n'));
}

// Rows cover percentages that are words, carry trailing junk, fall out of range or are non-finite
// (0 and 100 parse elsewhere, 150 and -1 fail here); tapes outside the names and 0 to 2; block
// sizes that are zero, fractional or too large; options missing their value at the end of the line
// or with an empty '='; unknown options; several inputs without --out-dir, even with -o; -o
// together with --out-dir; --out-dir with no input; and an output equal to the input.
INSTANTIATE_TEST_SUITE_P (
    CommandLines, RenderOptionsError,
    ::testing::Values (BadCommandLine{"--wobble abc", "--wobble expects a percentage"},
                       BadCommandLine{"--wobble 12x", "--wobble expects a percentage"},
                       BadCommandLine{"--mix 150", "--mix expects a percentage"},
                       BadCommandLine{"--drive -1", "--drive expects a percentage"},
                       BadCommandLine{"--wear nan", "--wear expects a percentage"},
                       BadCommandLine{"--wear inf", "--wear expects a percentage"},
                       BadCommandLine{"--tape tin", "--tape expects"}, BadCommandLine{"--tape 3", "--tape expects"},
                       BadCommandLine{"--block 0", "--block expects"}, BadCommandLine{"--block 1.5", "--block expects"},
                       BadCommandLine{"--block 100000", "--block expects"},
                       BadCommandLine{"--wobble", "--wobble needs a value"}, BadCommandLine{"-o", "-o needs a value"},
                       BadCommandLine{"--output=", "--output needs a file name"},
                       BadCommandLine{"--frobnicate 3", "unknown option"},
                       BadCommandLine{"a.wav b.wav", "more than one input"},
                       BadCommandLine{"a.wav b.wav -o c.wav", "more than one input"},
                       BadCommandLine{"a.wav -o c.wav --out-dir d", "-o and --out-dir cannot be used together"},
                       BadCommandLine{"--out-dir d", "--out-dir needs at least one input"},
                       BadCommandLine{"a.wav --out-dir=", "--out-dir needs a folder name"},
                       BadCommandLine{"a.wav -o a.wav", "the output would overwrite"}));

} // namespace

// --plugin without a bundle: the build's VST3, or for an installed tool the first installed one.
TEST (RenderOptions, PluginWithoutBundleFindsTheBuiltOrTheInstalledVst3)
{
    // TemporaryFile only supplies a unique path. root is used as a folder whose children are
    // created as each case needs them and removed between cases.
    const juce::TemporaryFile scratch;
    const auto root = scratch.getFile();
    const auto built = root.getChildFile ("build/Velto.vst3");
    // The install folders in search order: the user's folder first, then the two system folders.
    const juce::Array<juce::File> folders{root.getChildFile ("home/.vst3"), root.getChildFile ("usr/lib/vst3"),
                                          root.getChildFile ("usr/local/lib/vst3")};
    struct Case
    {
        const char* name;
        std::vector<juce::File> present;
        juce::File expected;
    };
    // Each case lists which bundles exist and the expected pick. The built bundle wins over
    // installed ones; without it the first folder in order that holds one wins; with none anywhere
    // the user's folder path is still returned.
    const Case cases[] = {
        {"built bundle wins", {built, folders[1].getChildFile ("Velto.vst3")}, built},
        {"no build: the system folder",
         {folders[1].getChildFile ("Velto.vst3")},
         folders[1].getChildFile ("Velto.vst3")},
        {"no build: the user's folder first",
         {folders[0].getChildFile ("Velto.vst3"), folders[2].getChildFile ("Velto.vst3")},
         folders[0].getChildFile ("Velto.vst3")},
        {"nothing anywhere: the user's folder is named", {}, folders[0].getChildFile ("Velto.vst3")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Removes the previous case's folders so only this case's present bundles exist.
        root.deleteRecursively();
        for (const auto& bundle : c.present)
            ASSERT_TRUE (bundle.createDirectory());
        EXPECT_EQ (defaultPluginBundleAmong (built, folders), c.expected);
    }
    // Clears the bundles from the temporary path once every case has run.
    root.deleteRecursively();
}

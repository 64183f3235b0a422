// Bundles whose metadata would run the hosting's recursive parsers off the stack: refused with a
// message before any parser sees them, and nothing left in the temporary folder.
#include "AudioTestFiles.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>

namespace
{
juce::String repeated (const juce::String& text, int times)
{
    return juce::String::repeatedString (text, times);
}

const juce::String kManifest = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                               "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                               "<urn:x:broken> a lv2:Plugin ; lv2:binary <broken.so> ; rdfs:seeAlso <dsp.ttl> .\n";

struct HostileFile
{
    const char* path; // inside the bundle
    juce::String content;
};

struct HostileBundle
{
    const char* name;
    const char* bundle;
    std::vector<HostileFile> files;
    const char* message;
};

void PrintTo (const HostileBundle& b, std::ostream* os)
{
    *os << b.name;
}

class RenderHostileBundle : public ::testing::TestWithParam<HostileBundle>
{
protected:
    audiotest::ScratchFolder folder{"velto-render-bundle"};
};

TEST_P (RenderHostileBundle, IsRefusedWithoutACrashAndLeavesNothingBehind)
{
    const auto& c = GetParam();
    const auto bundle = folder / c.bundle, in = folder / "in.wav", out = folder / "out.wav", temporary = folder / "tmp",
               home = folder / "home";
    for (const auto& f : c.files)
    {
        const auto file = bundle.getChildFile (f.path);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        if (f.content == "<pipe>")
            ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
        else
            ASSERT_TRUE (file.replaceWithText (f.content));
    }
    audiotest::writeWav (in, audiotest::sine (2, 1000), 48000.0, 16);
    ASSERT_TRUE (temporary.createDirectory() && home.createDirectory());

    ToolLaunch launch;
    launch.environment.set ("TMPDIR", temporary.getFullPathName());
    launch.environment.set ("HOME", home.getFullPathName());
    const auto run = runTool (VELTO_RENDER_PATH,
                              {in.getFullPathName(), "-o", out.getFullPathName(), "--plugin", bundle.getFullPathName()},
                              launch, 60000);

    EXPECT_EQ (run.exitCode, 1) << "signal " << run.signal;
    EXPECT_TRUE (run.err.contains (c.message)) << run.err;
    EXPECT_FALSE (out.exists());
    EXPECT_EQ (temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0)
        << "the hosting left a temporary folder behind";
}

INSTANTIATE_TEST_SUITE_P (
    Bundles, RenderHostileBundle,
    ::testing::Values (
        HostileBundle{"DeepModuleInfo",
                      "Deep.vst3",
                      {{"Contents/Resources/moduleinfo.json", repeated ("[", 100000)}},
                      "moduleinfo.json' nests deeper than 64 levels"},
        HostileBundle{"DeepModuleInfoInTheOlderPlace",
                      "Deep.vst3",
                      {{"Contents/moduleinfo.json", repeated ("{\"a\":", 100000)}},
                      "moduleinfo.json' nests deeper than 64 levels"},
        HostileBundle{"HugeModuleInfo",
                      "Huge.vst3",
                      {{"Contents/Resources/moduleinfo.json", "{" + repeated (" ", 2 << 20) + "}"}},
                      "moduleinfo.json' is larger than 1 MiB"},
        HostileBundle{"ModuleInfoIsAPipe",
                      "Pipe.vst3",
                      {{"Contents/Resources/moduleinfo.json", "<pipe>"}},
                      "moduleinfo.json' is not a regular file"},
        HostileBundle{"DeepManifest",
                      "Deep.lv2",
                      {{"manifest.ttl", "<urn:x:s> <urn:x:p> " + repeated ("[ <urn:x:p> ", 50000)}},
                      "manifest.ttl' nests deeper than 64 levels"},
        HostileBundle{"DeepPluginData",
                      "Deep.lv2",
                      {{"manifest.ttl", kManifest}, {"dsp.ttl", "<urn:x:broken> <urn:x:p> " + repeated ("( ", 50000)}},
                      "dsp.ttl' nests deeper than 64 levels"},
        HostileBundle{
            "ManifestIsAPipe", "Pipe.lv2", {{"manifest.ttl", "<pipe>"}}, "manifest.ttl' is not a regular file"},
        HostileBundle{"NoPluginInside",
                      "Empty.lv2",
                      {{"manifest.ttl", "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"}},
                      "holds no loadable LV2 plug-in"}),
    [] (const auto& test) { return std::string (test.param.name); });

// LV2 hosting reads every bundle it can find unless told otherwise: a broken bundle elsewhere in
// ~/.lv2 must not bring down a render with another one.
TEST (RenderBundleNeighbours, ABrokenBundleInTheUsersLv2FolderIsNeverRead)
{
    const audiotest::ScratchFolder folder ("velto-render-neighbours");
    const auto home = folder / "home", temporary = folder / "tmp", given = folder / "Empty.lv2", in = folder / "in.wav";
    const auto broken = home.getChildFile (".lv2/Broken.lv2/manifest.ttl");
    ASSERT_TRUE (broken.getParentDirectory().createDirectory() && temporary.createDirectory());
    ASSERT_TRUE (broken.replaceWithText ("<urn:x:s> <urn:x:p> " + repeated ("[ <urn:x:p> ", 50000)));
    ASSERT_TRUE (given.createDirectory());
    ASSERT_TRUE (given.getChildFile ("manifest.ttl")
                     .replaceWithText ("@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"));
    audiotest::writeWav (in, audiotest::sine (1, 500), 48000.0, 16);

    ToolLaunch launch;
    launch.environment.set ("HOME", home.getFullPathName());
    launch.environment.set ("TMPDIR", temporary.getFullPathName());
    const auto run = runTool (
        VELTO_RENDER_PATH,
        {in.getFullPathName(), "-o", (folder / "out.wav").getFullPathName(), "--plugin", given.getFullPathName()},
        launch, 60000);

    EXPECT_EQ (run.exitCode, 1) << "signal " << run.signal;
    EXPECT_TRUE (run.err.contains ("Empty.lv2' holds no loadable LV2 plug-in")) << run.err;
    EXPECT_EQ (temporary.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
} // namespace

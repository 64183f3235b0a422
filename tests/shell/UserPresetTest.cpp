/*
 * Tests PresetLibrary, which keeps user presets in a folder beside the factory presets, against a
 * VeltoProcessor: saving, renaming, deleting, loading and stepping. UserPresetFolder's name
 * cleaning and default location are tested too. Each test makes a ScratchFolder and hands it to
 * the library, moves parameters with turn and reads them back with raw, then checks the Result
 * codes, the files on disk and processor.currentPreset. Each HostileFile case plants one odd file
 * before the folder is listed. That file must then be missing from entries, or be listed as
 * unreadable and refused by load.
 */
#include <gtest/gtest.h>

#include "FactoryPresets.h"
#include "PluginProcessor.h"
#include "PresetLibrary.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Result = PresetLibrary::Result;

// A scratch presets folder, removed with everything in it.
struct ScratchFolder
{
    // TemporaryFile supplies a unique path, and folder is initialised from it afterwards because
    // members initialise in declaration order.
    juce::TemporaryFile temporary{"velto-presets"};
    juce::File folder = temporary.getFile();

    // The path becomes a directory here, and the destructor deletes it with whatever the test left
    // inside.
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
};

void turn (VeltoProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    // convertTo0to1 maps the plain value, such as 42 for wobble, to the normalised value that
    // setValueNotifyingHost takes.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float raw (VeltoProcessor& processor, const char* id)
{
    // The raw value is in plain units, so it compares directly with what turn was given.
    return processor.apvts.getRawParameterValue (id)->load();
}

// Returns a pointer into entries that is valid only while that vector lives; null means no entry
// has the name.
const PresetLibrary::Entry* find (const std::vector<PresetLibrary::Entry>& entries, const juce::String& name)
{
    for (const auto& entry : entries)
        if (entry.name == name)
            return &entry;

    return nullptr;
}

juce::MemoryBlock stateBlob (const juce::String& xmlText)
{
    juce::MemoryBlock blob;
    // parseXML's result is dereferenced without a check, so callers pass only well-formed XML.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), blob);
    return blob;
}
} // namespace

TEST (UserPresets, SaveRenameAndDeleteRoundTripInTheFolder)
{
    ScratchFolder scratch;
    VeltoProcessor processor;
    PresetLibrary library (processor, scratch.folder);

    turn (processor, "wobble", 42.0f);
    turn (processor, "tape", 2.0f);
    // Passing false refuses to overwrite; the file takes the name plus .veltopreset.
    ASSERT_EQ (library.saveAs ("Night Drive", false), Result::done);
    EXPECT_TRUE (scratch.folder.getChildFile ("Night Drive.veltopreset").existsAsFile());
    EXPECT_EQ (processor.currentPreset.name(), "Night Drive");
    // A preset that was just saved counts as unchanged.
    EXPECT_FALSE (processor.currentPreset.isChanged());
    EXPECT_TRUE (library.currentIsUserPreset());

    // The file is a saved state: a new instance restores it as it restores a project.
    juce::MemoryBlock file;
    scratch.folder.getChildFile ("Night Drive.veltopreset").loadFileAsData (file);
    VeltoProcessor other;
    // A fresh processor restores wobble and the preset name from the file's bytes alone.
    other.setStateInformation (file.getData(), (int)file.getSize());
    EXPECT_FLOAT_EQ (raw (other, "wobble"), 42.0f);
    EXPECT_EQ (other.currentPreset.name(), "Night Drive");

    ASSERT_EQ (library.renameCurrent ("Night Drive II", false), Result::done);
    // Renaming moves the file, so the old name no longer exists.
    EXPECT_FALSE (scratch.folder.getChildFile ("Night Drive.veltopreset").exists());
    EXPECT_EQ (processor.currentPreset.name(), "Night Drive II");

    // Loading it back after other settings: the values go through the host, the name comes along.
    processor.setCurrentProgram (0);
    // Factory program 0 is now current. The entries are listed again and kept in a local so that
    // saved stays valid.
    const auto entries = library.entries();
    const auto* saved = find (entries, "Night Drive II");
    ASSERT_NE (saved, nullptr);
    EXPECT_TRUE (saved->readable);
    // load returns true on success, bringing wobble and tape back to 42 and 2.
    ASSERT_TRUE (library.load (*saved));
    EXPECT_FLOAT_EQ (raw (processor, "wobble"), 42.0f);
    EXPECT_FLOAT_EQ (raw (processor, "tape"), 2.0f);
    EXPECT_EQ (processor.currentPreset.name(), "Night Drive II");

    ASSERT_EQ (library.deleteCurrent(), Result::done);
    EXPECT_EQ (find (library.entries(), "Night Drive II"), nullptr);
    // Deleting the current preset leaves the processor with an empty preset name.
    EXPECT_EQ (processor.currentPreset.name(), "");
}

TEST (UserPresets, NothingIsOverwrittenWithoutAsking)
{
    ScratchFolder scratch;
    VeltoProcessor processor;
    PresetLibrary library (processor, scratch.folder);

    turn (processor, "wear", 11.0f);
    ASSERT_EQ (library.saveAs ("Keep", false), Result::done);
    turn (processor, "wear", 77.0f);
    ASSERT_EQ (library.saveAs ("Other", false), Result::done);

    // Saving over Keep without permission gives exists. Renaming the current preset, Other, to
    // Keep is refused the same way and leaves Other's file in place.
    EXPECT_EQ (library.saveAs ("Keep", false), Result::exists);
    EXPECT_EQ (library.renameCurrent ("Keep", false), Result::exists);
    EXPECT_TRUE (scratch.folder.getChildFile ("Other.veltopreset").existsAsFile());

    // The temporary entries vector lives until the end of this statement, long enough for load to
    // use the entry.
    ASSERT_TRUE (library.load (*find (library.entries(), "Keep")));
    EXPECT_FLOAT_EQ (raw (processor, "wear"), 11.0f);

    turn (processor, "wear", 33.0f);
    // With overwrite allowed, Keep is replaced by a state with wear at 33.
    EXPECT_EQ (library.saveAs ("Keep", true), Result::done);
    // Loading Other and then Keep shows that the 33 comes from the rewritten file, not from the
    // value still set.
    ASSERT_TRUE (library.load (*find (library.entries(), "Other")));
    ASSERT_TRUE (library.load (*find (library.entries(), "Keep")));
    EXPECT_FLOAT_EQ (raw (processor, "wear"), 33.0f);

    // A factory name stays the factory's.
    EXPECT_EQ (library.saveAs (veltopresets::factoryPresets()[1].name, true), Result::badName);
}

TEST (UserPresets, SaveAndRenameApplyOnlyToTheUsersOwnPresets)
{
    ScratchFolder scratch;
    VeltoProcessor processor;
    PresetLibrary library (processor, scratch.folder);

    // Program 2 is a factory preset, so the current preset is not a user one.
    processor.setCurrentProgram (2);
    EXPECT_FALSE (library.currentIsUserPreset());
    EXPECT_EQ (library.save(), Result::failed);
    EXPECT_EQ (library.renameCurrent ("x", false), Result::failed);
    EXPECT_EQ (library.deleteCurrent(), Result::failed);
    // Nothing was written: the folder still holds no files or folders.
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (UserPresets, StepsRoundTheWholeList)
{
    ScratchFolder scratch;
    VeltoProcessor processor;
    PresetLibrary library (processor, scratch.folder);
    const auto factory = veltopresets::factoryPresets();
    // Zed becomes current and the only user preset.
    ASSERT_EQ (library.saveAs ("Zed", false), Result::done);

    // Stepping forward from Zed wraps to the first factory preset, so Zed is last. Stepping back
    // from Zed reaches the last factory preset, so Zed directly follows it.
    library.step (1);
    EXPECT_EQ (processor.currentPreset.name(), factory[0].name);
    library.step (-1);
    EXPECT_EQ (processor.currentPreset.name(), "Zed");
    library.step (-1);
    EXPECT_EQ (processor.currentPreset.name(), factory.back().name);
    library.step (1);
    EXPECT_EQ (processor.currentPreset.name(), "Zed");
}

struct NameCase
{
    const char* typed;
    const char* cleaned;
};

class CleanName : public testing::TestWithParam<NameCase>
{
};

TEST_P (CleanName, LeavesASafeFileName)
{
    // The typed text is read as UTF-8 and cleaned, and any non-empty result must also pass
    // veltostate::isSafePresetName.
    const auto cleaned = UserPresetFolder::cleanName (juce::String::fromUTF8 (GetParam().typed));
    EXPECT_EQ (cleaned, juce::String::fromUTF8 (GetParam().cleaned));
    EXPECT_TRUE (cleaned.isEmpty() || veltostate::isSafePresetName (cleaned)) << cleaned;
}

// The rows show the rules: the ends are trimmed; slashes, backslashes, control characters, leading
// dots and ?*<>|": are dropped; empty stays empty; and 70 digits are cut to the first 64.
INSTANTIATE_TEST_SUITE_P (
    Typed, CleanName,
    testing::Values (NameCase{"  My Tape ", "My Tape"}, NameCase{"../../etc/passwd", "etcpasswd"},
                     NameCase{"a\\b/c", "abc"}, NameCase{"line\nbreak\t", "linebreak"}, NameCase{"..hidden", "hidden"},
                     NameCase{"what?*<>|\":", "what"}, NameCase{"", ""},
                     NameCase{"0123456789012345678901234567890123456789012345678901234567890123456789",
                              "0123456789012345678901234567890123456789012345678901234567890123"}));

// Files a hostile or broken folder may hold. None may crash, hang or be loaded; those that could
// be presets are listed as unreadable, the rest are skipped.
struct HostileCase
{
    const char* name;
    std::function<void (const juce::File&)> make;
    bool listed;
};

class HostileFile : public testing::TestWithParam<HostileCase>
{
};

TEST_P (HostileFile, IsSkippedOrListedAsUnreadable)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("Bad.veltopreset");
    // The file exists before entries() lists the folder.
    GetParam().make (file);

    VeltoProcessor processor;
    PresetLibrary library (processor, scratch.folder);
    const auto entries = library.entries();
    const auto* entry = find (entries, "Bad");

    // Unlisted cases only need the listing to finish without a "Bad" entry.
    if (!GetParam().listed)
    {
        EXPECT_EQ (entry, nullptr);
        return;
    }

    ASSERT_NE (entry, nullptr);
    EXPECT_FALSE (entry->readable);
    // load must refuse the entry and leave the current preset name empty.
    EXPECT_FALSE (library.load (*entry));
    EXPECT_EQ (processor.currentPreset.name(), "");
}

namespace
{
void writeText (const juce::File& file, const juce::String& text)
{
    file.replaceWithText (text);
}

void writeBlob (const juce::File& file, const juce::String& xml)
{
    const auto blob = stateBlob (xml);
    file.replaceWithData (blob.getData(), blob.getSize());
}

std::vector<HostileCase> hostileCases()
{
    return {
        {"Empty", [] (const juce::File& f) { f.create(); }, true},
        {"Garbage", [] (const juce::File& f) { writeText (f, "not a preset at all"); }, true},
        {"WrongRoot", [] (const juce::File& f) { writeBlob (f, "<EVIL><PARAM id=\"wear\" value=\"1\"/></EVIL>"); },
         true},
        {"DeepNesting",
         [] (const juce::File& f)
         {
             // The framing of a saved state, a marker and the length, followed by 10,000 opening
             // <a> tags and no closing ones.
             juce::MemoryOutputStream out;
             const auto text = juce::String::repeatedString ("<a>", 10000);
             out.writeInt (0x21324356);
             out.writeInt (text.length());
             out << text;
             f.replaceWithData (out.getData(), out.getDataSize());
         },
         true},
        {"TooLarge",
         [] (const juce::File& f)
         {
             // 1024 * 1024 zero bytes, so only the file's size sets it apart from Empty.
             juce::MemoryBlock big (1024 * 1024, true);
             f.replaceWithData (big.getData(), big.getSize());
         },
         true},
        {"Fifo", [] (const juce::File& f) { ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); }, true},
        {"LinkOutOfTheFolder",
         [] (const juce::File& f)
         {
             // Being static keeps the target file alive after the lambda returns, so the link does
             // not dangle when the folder is listed.
             static juce::TemporaryFile outside;
             // The target holds a well-formed state, so listing it as unreadable shows the link
             // out of the folder is refused, not its content.
             writeBlob (outside.getFile(), "<PARAMS><PARAM id=\"wear\" value=\"5\"/></PARAMS>");
             ASSERT_TRUE (outside.getFile().createSymbolicLink (f, true));
         },
         true},
        {"LinkToADevice",
         [] (const juce::File& f) { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (f, true)); }, true},
        {"Folder", [] (const juce::File& f) { f.createDirectory(); }, false},
        {"UnsafeName",
         [] (const juce::File& f)
         { writeBlob (f.getSiblingFile ("\x1b[2J.veltopreset"), "<PARAMS><PARAM id=\"wear\" value=\"5\"/></PARAMS>"); },
         false},
    };
}
} // namespace

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P (Files, HostileFile, testing::ValuesIn (hostileCases()),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST (UserPresets, TheDefaultFolderFollowsXdgDataHome)
{
    // The current value is kept so the end of the test can restore it for later tests.
    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    setenv ("XDG_DATA_HOME", "/tmp/velto-xdg", 1);
    // An absolute XDG_DATA_HOME gets Brindle/Velto/Presets appended.
    EXPECT_EQ (UserPresetFolder::defaultLocation().getFullPathName(), "/tmp/velto-xdg/Brindle/Velto/Presets");
    setenv ("XDG_DATA_HOME", "relative/path", 1);
    // A relative value is ignored, and the default falls back under ~/.local/share.
    EXPECT_EQ (UserPresetFolder::defaultLocation(),
               juce::File ("~").getChildFile (".local/share/Brindle/Velto/Presets"));

    // An empty saved value is treated as unset, so the variable is removed rather than set to
    // empty.
    if (saved.isEmpty())
        unsetenv ("XDG_DATA_HOME");
    else
        setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1);
}

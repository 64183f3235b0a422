#include "DiskSyncLog.h"
#include "UpdateTestSupport.h"

#include <update/UpdateFiles.h>

#include <optional>

using namespace testfeed;

namespace
{
class UpdateStateFiles : public UpdateTest
{
};

// Clicks SKIP again after a short pause for as long as the lock is taken, for at most 20 s.
juce::String recordSkipUntilSaved (const juce::String& productId, const juce::String& version)
{
    const auto until = juce::Time::getMillisecondCounter() + 20000;
    auto problem = brupdate::recordSkip (productId, version);

    while (problem == brupdate::kFilesBusy && juce::Time::getMillisecondCounter() < until)
    {
        juce::Thread::sleep (juce::Random::getSystemRandom().nextInt ({1, 10}));
        problem = brupdate::recordSkip (productId, version);
    }

    return problem;
}

TEST_F (UpdateStateFiles, FolderComesFromTheVariableOnlyWhenItIsAnAbsoluteOrHomePath)
{
    // The default folder lies below the home folder, so point that at a scratch folder too.
    const auto home = folder.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());
    const auto savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    const auto nested = folder.getChildFile ("a/b/Updates");
    const std::pair<juce::String, juce::File> cases[] = {
        {"  " + nested.getFullPathName() + "  ", nested},
        {"~/custom", home.getChildFile ("custom")},
        {"relative/updates", home.getChildFile (".config/Brindle/Updates")},
        {"", home.getChildFile (".config/Brindle/Updates")},
    };

    for (const auto& [variable, expected] : cases)
    {
        setenv ("BRINDLE_UPDATE_DIR", variable.toRawUTF8(), 1);
        EXPECT_EQ (brupdate::updatesFolder(), expected) << variable;
        EXPECT_TRUE (expected.isDirectory()) << variable;
    }

    setenv ("HOME", savedHome.toRawUTF8(), 1);
}

TEST_F (UpdateStateFiles, UnreadableStateReadsAsAnEmptyObject)
{
    const std::pair<const char*, juce::String> cases[] = {
        {"absent", {}},
        {"not JSON", "{ skipped: "},
        {"not an object", "[1, 2]"},
        {"too deep", juce::String::repeatedString ("[", 65) + juce::String::repeatedString ("]", 65)},
        {"too large", "{ \"skipped\": {}, \"pad\": \"" + juce::String::repeatedString ("x", 2097152) + "\" }"},
    };

    for (const auto& [name, text] : cases)
    {
        stateFile().deleteFile();

        if (text.isNotEmpty())
            writeText (stateFile(), text);

        const auto state = brupdate::readState();
        ASSERT_NE (state.getDynamicObject(), nullptr) << name;
        EXPECT_TRUE (state.getDynamicObject()->getProperties().isEmpty()) << name;
    }

    // A directory where the file should be is as good as no file.
    stateFile().deleteFile();
    ASSERT_TRUE (stateFile().createDirectory());
    EXPECT_NE (brupdate::readState().getDynamicObject(), nullptr);
}

// A pipe would block the read forever, and a link would make the plug-in read someone else's file.
TEST_F (UpdateStateFiles, AnythingButARegularFileReadsAsAbsentWithoutWaiting)
{
    const auto elsewhere = folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());

    enum class Occupant
    {
        pipe,
        linkToAPipe,
        linkToAFile
    };

    const std::pair<const char*, Occupant> occupants[] = {{"a pipe", Occupant::pipe},
                                                          {"a link to a pipe", Occupant::linkToAPipe},
                                                          {"a link to a file", Occupant::linkToAFile}};

    for (const auto& [name, occupant] : occupants)
    {
        for (const auto& file : {stateFile(), cacheFile()})
        {
            SCOPED_TRACE (juce::String (name) + " as " + file.getFileName());
            const auto isState = file == stateFile();
            file.deleteFile();
            elsewhere.deleteRecursively();
            ASSERT_TRUE (elsewhere.createDirectory());

            // Followed, the linked file would skip the release (state) or offer it (cache).
            std::optional<PipeAt> pipe;
            const auto target = elsewhere.getChildFile ("target");

            if (occupant == Occupant::pipe)
                pipe.emplace (file);
            else if (occupant == Occupant::linkToAPipe)
                pipe.emplace (target);
            else
                writeText (target, isState ? toText (object ({{"skipped", object ({{"velto", "1.1"}})}}))
                                           : toText (object ({{"feed", offering ("1.1")}, {"fetchedAt", now()}})));

            ASSERT_TRUE (!pipe || pipe->exists());
            ASSERT_TRUE (occupant == Occupant::pipe || target.createSymbolicLink (file, true));

            if (isState)
            {
                const auto state = brupdate::readState();
                ASSERT_NE (state.getDynamicObject(), nullptr);
                EXPECT_TRUE (state.getDynamicObject()->getProperties().isEmpty());
            }
            else
            {
                juce::SharedResourcePointer<brupdate::Service> service;
                EXPECT_EQ (service->availableUpdate ("velto", "1.0.0").version, "");
            }

            EXPECT_FALSE (pipe && pipe->hadToReleaseAReader()) << "the read waited on the pipe";
        }
    }
}

TEST_F (UpdateStateFiles, ReadsFilesUpToTwoMebibytes)
{
    const auto prefix = juce::String (R"({ "skipped": { "velto": "1.1" }, "pad": ")");
    const auto suffix = juce::String ("\" }");
    const auto exact =
        prefix + juce::String::repeatedString ("x", 2097152 - prefix.length() - suffix.length()) + suffix;
    ASSERT_EQ (exact.getNumBytesAsUTF8(), (size_t)2097152);

    writeText (stateFile(), exact);
    EXPECT_EQ (brupdate::readState()["skipped"]["velto"], juce::var ("1.1"));

    writeText (stateFile(), exact + " ");
    EXPECT_FALSE (brupdate::readState().hasProperty ("skipped"));
}

TEST_F (UpdateStateFiles, RecordingASkipKeepsEverythingElse)
{
    writeText (stateFile(), R"({ "enabled": true, "theme": "dark", "skipped": { "other": "2.0" } })");
    brupdate::recordSkip ("velto", "1.1");

    const auto state = readJson (stateFile());
    EXPECT_EQ (state["theme"], juce::var ("dark"));
    EXPECT_EQ (state["enabled"], juce::var (true));
    EXPECT_EQ (state["skipped"]["other"], juce::var ("2.0"));
    EXPECT_EQ (state["skipped"]["velto"], juce::var ("1.1"));
    EXPECT_FALSE (stateFile().loadFileAsString().startsWith ("\xef\xbb\xbf"));

    for (auto skipped : {R"("everything")", "[1, 2]", "5"})
    {
        writeText (stateFile(), R"({ "theme": "light", "skipped": )" + juce::String (skipped) + " }");
        brupdate::recordSkip ("velto", "1.2");
        const auto replaced = readJson (stateFile());
        EXPECT_EQ (replaced["theme"], juce::var ("light")) << skipped;
        ASSERT_NE (replaced["skipped"].getDynamicObject(), nullptr) << skipped;
        EXPECT_EQ (replaced["skipped"].getDynamicObject()->getProperties().size(), 1) << skipped;
        EXPECT_EQ (replaced["skipped"]["velto"], juce::var ("1.2")) << skipped;
    }

    writeText (stateFile(), "[1, 2]");
    brupdate::recordSkip ("velto", "1.3");
    EXPECT_EQ (readJson (stateFile())["skipped"]["velto"], juce::var ("1.3"));
}

TEST_F (UpdateStateFiles, DeeplyNestedCacheCountsAsAbsent)
{
    // Exactly the largest file that is read at all, nested far beyond what the parser survives.
    writeText (cacheFile(), juce::String::repeatedString ("[", 2097152));

    juce::SharedResourcePointer<brupdate::Service> service;
    EXPECT_EQ (service->availableUpdate ("velto", "1.0.0").version, "");
    service->checkIfDue();
    EXPECT_TRUE (service->isChecking());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !service->isChecking(); }));
}

TEST_F (UpdateStateFiles, TwoProcessesRecordingSkipsAtOnceLoseNothing)
{
    constexpr int perProcess = 150;
    juce::ChildProcess other;
    ASSERT_TRUE (other.start (juce::StringArray{VELTO_SKIP_WRITER, "child", juce::String (perProcess)}));

    // Start writing once the other process has begun, so that the two really overlap.
    EXPECT_TRUE (pumpMessagesUntil ([] { return brupdate::readState()["skipped"].hasProperty ("child0"); }));

    // Both sides write in a tight loop and never wait for the lock, so each often finds it taken;
    // a busy skip is reported, never lost silently, and tried again here as a user would click again.
    for (int i = 0; i < perProcess; ++i)
        EXPECT_EQ (recordSkipUntilSaved ("parent" + juce::String (i), "1." + juce::String (i)), "") << i;

    ASSERT_TRUE (other.waitForProcessToFinish (30000));
    EXPECT_EQ (other.getExitCode(), 0u);

    const auto skipped = brupdate::readState()["skipped"];
    ASSERT_NE (skipped.getDynamicObject(), nullptr);
    EXPECT_EQ (skipped.getDynamicObject()->getProperties().size(), 2 * perProcess);

    for (int i = 0; i < perProcess; ++i)
        for (auto who : {"parent", "child"})
            EXPECT_EQ (skipped[juce::Identifier (who + juce::String (i))], juce::var ("1." + juce::String (i)));
}

TEST_F (UpdateStateFiles, AFailedWriteLeavesThePreviousFileWhole)
{
    auto skipped = object ({});

    for (int i = 0; i < 200; ++i)
        skipped.getDynamicObject()->setProperty ("product" + juce::String (i), "1." + juce::String (i));

    writeText (stateFile(), toText (object ({{"enabled", false}, {"skipped", skipped}})));
    const auto before = stateFile().loadFileAsString();
    ASSERT_GT (before.length(), 4096);

    // The other process can write at most 4 KiB to any file, as on a nearly full disk.
    juce::ChildProcess other;
    ASSERT_TRUE (other.start (juce::StringArray{VELTO_SKIP_WRITER, "late", "1", "4096"}));
    ASSERT_TRUE (other.waitForProcessToFinish (30000));
    EXPECT_EQ (other.getExitCode(), 3u);

    EXPECT_EQ (stateFile().loadFileAsString(), before);
    EXPECT_FALSE (static_cast<bool> (brupdate::readState().getProperty ("enabled", true)));
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 2)
        << "only state.json and the lock file remain";
}

TEST_F (UpdateStateFiles, WritesCompactFilesThatReadBack)
{
    ASSERT_EQ (brupdate::recordSkip ("velto", "1.2"), "");
    const auto text = stateFile().loadFileAsString();
    EXPECT_FALSE (text.containsChar ('\n')) << text;
    EXPECT_EQ (brupdate::readState()["skipped"]["velto"], juce::var ("1.2"));

    // A state just under the read limit, which one more skip would take past it: that write would
    // leave a file that reads as absent, so it is not made, and the skip says so.
    const auto withPad = [] (int length)
    { return juce::JSON::toString (object ({{"skipped", object ({{"pad", juce::String::repeatedString ("x", length)}})}}), true); };
    const auto padLength = (int)brupdate::kMaxStateFileBytes - withPad (0).getNumBytesAsUTF8() - 5;
    writeText (stateFile(), withPad (padLength));
    ASSERT_EQ (brupdate::readState()["skipped"]["pad"].toString().length(), padLength);
    const auto before = stateFile().getSize();
    EXPECT_EQ (brupdate::recordSkip ("velto", "1.3"), brupdate::kFilesNotSaved);
    EXPECT_EQ (stateFile().getSize(), before);
}

// Without the flushes a power cut could leave an empty or half-written file under the real name.
TEST_F (UpdateStateFiles, NewFilesReachTheDiskBeforeTheyReplaceTheOldOnes)
{
    writeText (stateFile(), R"({ "theme": "dark" })");
    const auto real = [] (const juce::File& f) { return f.getLinkedTarget().getFullPathName(); };

    DiskSyncLog log;
    ASSERT_EQ (brupdate::recordSkip ("velto", "1.1"), "");
    const auto events = log.events();

    int renamed = -1;

    for (int i = 0; i < events.size(); ++i)
        if (events[i].startsWith ("rename ") && events[i].endsWith (" " + stateFile().getFullPathName()))
            renamed = i;

    ASSERT_GE (renamed, 0) << events.joinIntoString ("\n");
    const auto fresh =
        events[renamed].fromFirstOccurrenceOf ("rename ", false, false).upToLastOccurrenceOf (" ", false, false);
    EXPECT_TRUE (events.indexOf ("fsync " + fresh) >= 0 && events.indexOf ("fsync " + fresh) < renamed)
        << events.joinIntoString ("\n");
    EXPECT_GT (events.indexOf ("fsync " + real (folder)), renamed) << events.joinIntoString ("\n");
    EXPECT_EQ (readJson (stateFile())["theme"], juce::var ("dark"));
}

TEST_F (UpdateStateFiles, TheLockExcludesOtherHoldersAndOnlyTheFetchWaitsForIt)
{
    brupdate::ScopedFilesLock held;
    ASSERT_TRUE (held.isHeld());
    EXPECT_TRUE (folder.getChildFile (".lock").existsAsFile()) << "the lock belongs to this user's updates folder";

    const auto millisecondsFor = [] (const std::function<void()>& action)
    {
        const auto started = juce::Time::getMillisecondCounter();
        action();
        return juce::Time::getMillisecondCounter() - started;
    };

    // The message thread's skip tries once.
    EXPECT_LT (millisecondsFor ([] { EXPECT_EQ (brupdate::recordSkip ("velto", "1.2"), brupdate::kFilesBusy); }),
               (juce::uint32)brupdate::kFilesLockWaitMs / 4);

    // The fetch thread's rewrite waits a bounded time.
    const auto waited = millisecondsFor (
        [this]
        {
            EXPECT_EQ (brupdate::rewriteJsonFile (cacheFile(), brupdate::kFilesLockWaitMs, [] (juce::DynamicObject&) {})
                           .problem,
                       brupdate::kFilesBusy);
        });
    EXPECT_GE (waited, (juce::uint32)brupdate::kFilesLockWaitMs - 50);
    EXPECT_LT (waited, (juce::uint32)brupdate::kFilesLockWaitMs + 3000);
    EXPECT_FALSE (stateFile().exists());
    EXPECT_FALSE (cacheFile().exists());

    // Reads need no lock: files are only ever replaced whole.
    writeText (stateFile(), R"({ "skipped": { "velto": "1.1" } })");
    EXPECT_EQ (brupdate::readState()["skipped"]["velto"], juce::var ("1.1"));
}
} // namespace

#include "UpdateTestSupport.h"

#include "LoopbackServer.h"

#include <update/UpdateFetcher.h>
#include <update/UpdateSite.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

void UpdateTest::SetUp()
{
    folder = temporary.getFile();
    ASSERT_TRUE (folder.createDirectory());
    setenv ("BRINDLE_UPDATE_DIR", folder.getFullPathName().toRawUTF8(), 1);
    pointFeedAt ("http://127.0.0.1:" + juce::String (closedLoopbackPort()) + "/feed");
}

void UpdateTest::TearDown()
{
    // A closed editor leaves its fetch to run down on its own; it must not reach the next test.
    const auto until = juce::Time::getMillisecondCounter() + 10000;

    while (brupdate::runningFetches() > 0 && juce::Time::getMillisecondCounter() < until)
        juce::Thread::sleep (10);

    EXPECT_EQ (brupdate::runningFetches(), 0);
    unsetenv ("BRINDLE_UPDATE_DIR");
    unsetenv ("BRINDLE_UPDATE_FEED");
    folder.deleteRecursively();
}

void UpdateTest::pointFeedAt (const juce::String& url)
{
    setenv ("BRINDLE_UPDATE_FEED", url.toRawUTF8(), 1);
}

void UpdateTest::writeCache (const juce::var& feed, juce::int64 fetchedAt, juce::int64 attemptedAt)
{
    writeText (cacheFile(), testfeed::toText (testfeed::object (
                                {{"feed", feed}, {"fetchedAt", fetchedAt}, {"attemptedAt", attemptedAt}})));
}

void UpdateTest::writeCacheOffering (const juce::String& version, bool critical)
{
    const auto now = testfeed::now();
    writeCache (testfeed::offering (version, testfeed::object ({{"critical", critical}})), now, now);
}

void UpdateTest::writeText (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
}

juce::var UpdateTest::readJson (const juce::File& file) const
{
    return juce::JSON::parse (file.loadFileAsString());
}

namespace testfeed
{
juce::int64 now()
{
    return juce::Time::currentTimeMillis();
}

juce::String platform()
{
    return brupdate::platformKey();
}

juce::var object (std::initializer_list<std::pair<juce::Identifier, juce::var>> fields)
{
    auto* result = new juce::DynamicObject();

    for (const auto& [key, value] : fields)
        result->setProperty (key, value);

    return juce::var (result);
}

juce::var array (std::initializer_list<juce::var> items)
{
    juce::Array<juce::var> result;

    for (const auto& item : items)
        result.add (item);

    return result;
}

namespace
{
void overlay (juce::var& target, const juce::var& extra)
{
    if (auto* fields = extra.getDynamicObject())
        for (const auto& field : fields->getProperties())
            target.getDynamicObject()->setProperty (field.name, field.value);
}
} // namespace

juce::var offering (const juce::String& version, const juce::var& product, const juce::var& platformEntry)
{
    auto download = object ({{"version", version}, {"url", "https://brindle-audio.com/get/velto.pkg"}});
    overlay (download, platformEntry);

    auto entry = object ({{"name", "Velto"}});
    overlay (entry, product);
    entry.getDynamicObject()->setProperty (juce::Identifier (platform()), download);

    return object ({{"schema", 1}, {"products", object ({{"velto", entry}})}});
}

juce::String toText (const juce::var& document)
{
    return juce::JSON::toString (document);
}
} // namespace testfeed

PipeAt::PipeAt (const juce::File& file, int graceMs)
    : path (file.getFullPathName().toStdString()), created (::mkfifo (path.c_str(), 0600) == 0)
{
    watcher = std::thread (
        [this, graceMs]
        {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (graceMs);

            while (!stop)
            {
                // With no reader waiting, a non-blocking open for writing fails at once (ENXIO).
                if (std::chrono::steady_clock::now() >= until)
                {
                    if (const auto descriptor = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                        descriptor >= 0)
                    {
                        released = true;
                        ::close (descriptor);
                    }
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            }
        });
}

PipeAt::~PipeAt()
{
    stop = true;
    watcher.join();
}

UnwritableFolder::UnwritableFolder (const juce::File& f) : folder (f)
{
    ::chmod (folder.getFullPathName().toRawUTF8(), 0555);

    if (!refusesNewFiles())
    {
        juce::ChildProcess chattr;
        immutable = chattr.start (juce::StringArray{"chattr", "+i", folder.getFullPathName()}) &&
                    chattr.waitForProcessToFinish (10000) && chattr.getExitCode() == 0;
    }

    unwritable = refusesNewFiles();
}

UnwritableFolder::~UnwritableFolder()
{
    if (immutable)
    {
        juce::ChildProcess chattr;
        chattr.start (juce::StringArray{"chattr", "-i", folder.getFullPathName()});
        chattr.waitForProcessToFinish (10000);
    }

    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
}

bool UnwritableFolder::refusesNewFiles() const
{
    const auto probe = folder.getChildFile (".probe").getFullPathName();
    const auto descriptor = ::open (probe.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

    if (descriptor < 0)
        return true;

    ::close (descriptor);
    ::unlink (probe.toRawUTF8());
    return false;
}

juce::File testOutputFile (const juce::String& name)
{
    const auto root = juce::SystemStats::getEnvironmentVariable ("VELTO_TEST_OUTPUT", {});
    const auto base =
        root.isNotEmpty() ? juce::File (root) : juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto dir = base.getChildFile ("update");
    dir.createDirectory();
    return dir.getChildFile (name);
}

void savePng (const juce::Image& image, const juce::String& name)
{
    const auto file = testOutputFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

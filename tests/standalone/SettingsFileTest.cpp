#include "ReferenceImages.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

// Xlib after JUCE and GoogleTest: its macros (None, Bool, Status) would clash with their names.
#include "AppWindows.h"
#include "XWindowCapture.h"

#include <functional>
#include <sys/stat.h>

namespace
{
using namespace appwindows;

constexpr const char* kNoticeTitle = "Velto settings";

// The plug-in's state as the app keeps it: JUCE's MemoryBlock text around the processor's blob.
juce::String pluginState (float wobble)
{
    juce::XmlElement params ("PARAMS");

    for (const auto& [id, value] : {std::pair{"drive", 0.0f}, std::pair{"mix", 100.0f}, std::pair{"tape", 0.0f},
                                    std::pair{"wear", 30.0f}, std::pair{"wobble", wobble}})
    {
        auto* param = params.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    }

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (params, blob);
    return blob.toBase64Encoding();
}

// The wobble a settings file's plug-in state holds, or -1.
double wobbleIn (const juce::File& settings)
{
    const auto xml = juce::parseXML (settings);

    if (xml == nullptr)
        return -1.0;

    for (const auto* value : xml->getChildWithTagNameIterator ("VALUE"))
    {
        juce::MemoryBlock blob;

        if (value->getStringAttribute ("name") != "filterState" ||
            !blob.fromBase64Encoding (value->getStringAttribute ("val")))
            continue;

        if (const auto params = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int)blob.getSize()))
            for (const auto* param : params->getChildIterator())
                if (param->getStringAttribute ("id") == "wobble")
                    return param->getDoubleAttribute ("value");
    }

    return -1.0;
}

// A settings file in the form the app writes it.
juce::String settingsXml (const juce::String& filterState)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
           "  <VALUE name=\"audioSetup\">\n"
           "    <DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"\" audioInputDeviceName=\"\"/>\n"
           "  </VALUE>\n"
           "  <VALUE name=\"filterState\" val=\"" +
           filterState +
           "\"/>\n"
           "  <VALUE name=\"shouldMuteInput\" val=\"1\"/>\n"
           "  <VALUE name=\"windowX\" val=\"425\"/>\n"
           "  <VALUE name=\"windowY\" val=\"360\"/>\n"
           "</PROPERTIES>\n";
}

juce::String lettersOfAGoodState()
{
    return pluginState (60.0f).fromFirstOccurrenceOf (".", false, false);
}

bool writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

bool writeText (const juce::File& file, const juce::String& text)
{
    return writeBytes (file, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

// PropertiesFile's compressed form: its magic, then zlib around a count and key and value strings.
bool writeCompressed (const juce::File& file, int valueBytes)
{
    juce::MemoryOutputStream out;
    out.write ("CPRP", 4);
    {
        juce::GZIPCompressorOutputStream zipped (out, 9);
        zipped.writeInt (1);
        zipped.write ("windowX", 8);
        zipped.writeRepeatedByte ('7', (size_t)valueBytes);
        zipped.writeByte (0);
    }
    return writeBytes (file, out.getMemoryBlock());
}

struct DamagedSettings
{
    const char* name;
    std::function<bool (const juce::File&)> write;
};

const DamagedSettings kDamagedSettings[]{
    {"PluginStateClaimsMinusOneBytes",
     [] (const juce::File& file) { return writeText (file, settingsXml ("-1." + lettersOfAGoodState())); }},
    {"PluginStateClaimsFourGigabytes",
     [] (const juce::File& file) { return writeText (file, settingsXml ("4294967295." + lettersOfAGoodState())); }},
    {"NestedFiftyThousandDeep",
     [] (const juce::File& file)
     {
         return writeText (file, "<PROPERTIES>" + juce::String::repeatedString ("<a>", 50000) +
                                     juce::String::repeatedString ("</a>", 50000) + "</PROPERTIES>");
     }},
    {"Fifo", [] (const juce::File& file) { return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0; }},
    {"CompressedExpandsToEightMegabytes", [] (const juce::File& file) { return writeCompressed (file, 8 << 20); }},
    {"RawAmpersand", [] (const juce::File& file)
     { return writeText (file, settingsXml (pluginState (60.0f)).replace ("val=\"425\"", "val=\"4&5\"")); }},
    {"NulByte",
     [] (const juce::File& file)
     {
         const auto text = settingsXml (pluginState (60.0f));
         juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
         bytes[bytes.getSize() / 2] = 0;
         return writeBytes (file, bytes);
     }},
    {"TruncatedEnd",
     [] (const juce::File& file)
     {
         const auto text = settingsXml (pluginState (60.0f));
         return writeText (file, text.substring (0, text.length() * 2 / 3));
     }},
};

void PrintTo (const DamagedSettings& settings, std::ostream* os)
{
    *os << settings.name;
}

bool isFifo (const juce::File& file)
{
    struct stat info = {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (!isFifo (file))
        file.loadFileAsData (bytes);

    return bytes;
}

// The window as the X server shows it.
juce::Image capture (Display* display, ::Window window)
{
    XWindowAttributes attributes{};

    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return {};

    return xwindow::capture (reinterpret_cast<void*> ((juce::pointer_sized_uint)window), attributes.width,
                             attributes.height);
}

class SettingsFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        display.reset (XOpenDisplay (nullptr));

        if (display == nullptr)
            GTEST_SKIP() << "no display to show the app on";

        ASSERT_EQ (findShown (display.get(), "Velto"), 0u) << "another Velto window is already on the screen";
        const auto* testName = testing::UnitTest::GetInstance()->current_test_info()->name();
        home = testHome().getChildFile ("settings-" + juce::String (testName).replaceCharacter ('/', '-'));
        home.deleteRecursively();
        ASSERT_TRUE (home.getChildFile (".config").createDirectory());
        settings = home.getChildFile (".config/Velto.settings");
    }

    // Starts the app and waits for its window, then up to 3 s for the notice about the settings:
    // the notice's window, or 0.
    ::Window startAndFindNotice (AppRun& run, ::Window& window)
    {
        ::Window notice = 0;

        if (run.started && waitFor ([&] { return (window = findShown (display.get(), "Velto")) != 0; }, 30000))
            waitFor ([&] { return (notice = findShown (display.get(), kNoticeTitle)) != 0; }, 3000);

        return notice;
    }

    DisplayPtr display;
    juce::File home, settings;
};

class DamagedSettingsFile : public SettingsFileTest, public testing::WithParamInterface<DamagedSettings>
{
};
} // namespace

// A settings file the app cannot read safely and whole is moved aside untouched, the app starts at
// its defaults and says so once, beside its window, which still closes as usual; the next start
// reads the fresh file the first one wrote, quietly.
TEST_P (DamagedSettingsFile, IsSetAsideAndTheAppStartsAtItsDefaults)
{
    ASSERT_TRUE (GetParam().write (settings));
    const auto original = contentOf (settings);
    const auto keptAs = settings.getSiblingFile ("Velto.settings.bad");

    {
        AppRun run (home);
        ::Window window = 0;
        EXPECT_NE (startAndFindNotice (run, window), 0u) << "no notice about the settings file";
        ASSERT_NE (window, 0u) << "no window titled Velto appeared";
        ASSERT_TRUE (closeAndWait (display.get(), window, run.app))
            << "the app did not quit after its window was closed";
        EXPECT_EQ (run.app.getExitCode(), 0u);
    }

    EXPECT_TRUE (keptAs.existsAsFile() || isFifo (keptAs)) << "the file was not set aside";
    EXPECT_EQ (contentOf (keptAs), original);
    EXPECT_EQ (isFifo (keptAs), GetParam().name == std::string ("Fifo"));
    EXPECT_TRUE (settings.existsAsFile());

    AppRun again (home);
    ::Window window = 0;
    EXPECT_EQ (startAndFindNotice (again, window), 0u) << "the notice showed again";
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (closeAndWait (display.get(), window, again.app));
    EXPECT_EQ (contentOf (keptAs), original);
    EXPECT_FALSE (settings.getSiblingFile ("Velto.settings.bad2").exists());
}

INSTANTIATE_TEST_SUITE_P (VeltoStandalone, DamagedSettingsFile, testing::ValuesIn (kDamagedSettings),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// A good file is read as it always was: the plug-in's state comes back and nothing is set aside.
TEST_F (SettingsFileTest, AGoodFileIsReadAndKept)
{
    ASSERT_TRUE (writeText (settings, settingsXml (pluginState (60.0f))));

    AppRun run (home);
    ::Window window = 0;
    EXPECT_EQ (startAndFindNotice (run, window), 0u);
    ASSERT_NE (window, 0u) << "no window titled Velto appeared";
    ASSERT_TRUE (closeAndWait (display.get(), window, run.app));
    EXPECT_EQ (run.app.getExitCode(), 0u);

    EXPECT_FALSE (settings.getSiblingFile ("Velto.settings.bad").exists());
    EXPECT_EQ (wobbleIn (settings), 60.0);
}

// What the user reads, beside the app's window. The app runs in a home of a fixed name, since the
// notice says where the file was kept.
TEST_F (SettingsFileTest, NoticeMatchesItsPicture)
{
    home = juce::File ("/tmp/velto-settings-notice");
    home.deleteRecursively();
    ASSERT_TRUE (home.getChildFile (".config").createDirectory());
    settings = home.getChildFile (".config/Velto.settings");
    ASSERT_TRUE (writeText (settings, settingsXml ("-1." + lettersOfAGoodState())));

    AppRun run (home);
    ::Window window = 0;
    const auto notice = startAndFindNotice (run, window);
    ASSERT_NE (notice, 0u) << "no notice about the settings file";
    juce::Thread::sleep (500);
    EXPECT_TRUE (matchesReference (capture (display.get(), notice), juce::File (VELTO_STANDALONE_REFERENCES),
                                   "settings-notice"));
    ASSERT_TRUE (closeAndWait (display.get(), window, run.app));
    home.deleteRecursively();
}

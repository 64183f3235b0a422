#include "EditorTestSupport.h"
#include "HostedPlugin.h"
#include "XWindowCapture.h"

#include <update/UpdateSite.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace
{
constexpr int kBlockSize = 512;

void settle (int milliseconds = 400)
{
    pumpMessagesUntil ([] { return false; }, milliseconds);
}

// The plug-in's editor in a window of the host's own, given time to map, size and paint.
class HostWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor* created) : editor (created)
    {
        if (editor == nullptr)
            return;

        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        settle();
    }

    ~HostWindow() { close(); }

    // JUCE's X embedding posts a call holding a raw pointer to itself when the embedded window is
    // reconfigured; a host must let it run before deleting the window, or it lands on freed memory.
    void close()
    {
        drainPendingMessages();
        editor.reset();
        drainPendingMessages();
    }

    juce::AudioProcessorEditor* operator->() const { return editor.get(); }
    juce::AudioProcessorEditor& operator*() const { return *editor; }
    bool isOpen() const { return editor != nullptr; }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// Audio keeps running on its own thread while the editor comes and goes, as in a DAW.
class HostedEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display to open the editor on";

        plugin = hostedvelto::load (hostedvelto::vst3(), 48000.0, kBlockSize);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, kBlockSize);
        audio = std::thread ([this] { playMusic(); });
    }

    void TearDown() override
    {
        running = false;
        if (audio.joinable())
            audio.join();
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    HostWindow openWindow() { return HostWindow (plugin->createEditorIfNeeded()); }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::atomic<float> loudness{1.0f};

private:
    void playMusic()
    {
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer midi;
        juce::Random noise (11);
        while (running)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < kBlockSize; ++i)
                    buffer.setSample (channel, i, loudness * 0.4f * (noise.nextFloat() - 0.5f));
            plugin->processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    std::atomic<bool> running{true};
    std::thread audio;
};

juce::Image capture (juce::AudioProcessorEditor& editor)
{
    auto* peer = editor.getPeer();
    return peer != nullptr ? xwindow::capture (peer->getNativeHandle(), editor.getWidth(), editor.getHeight())
                           : juce::Image();
}

// The plug-in draws into its own window a little after the host's changes, through the X server:
// captures until the picture shows what is expected (or time runs out), then keeps the last one.
juce::Image captureOnceShown (juce::AudioProcessorEditor& editor, const juce::String& name,
                              const std::function<bool (const juce::Image&)>& shown, bool& wasShown)
{
    juce::Image image;
    wasShown = pumpMessagesUntil (
        [&]
        {
            image = capture (editor);
            return image.isValid() && shown (image);
        },
        5000);

    if (image.isValid())
    {
        const auto file = testOutputFile (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
        std::cout << "hosted editor capture: " << file.getFullPathName() << std::endl;
    }

    return image;
}

// The cream face of the input meter, well clear of its needle and print, at 750 × 480.
constexpr juce::Point<int> kInputMeterFace{120, 220};

bool showsMeterFace (const juce::Image& image, float scale)
{
    const auto at = (kInputMeterFace.toFloat() * scale).toInt();
    return image.getPixelAt (at.x, at.y).getBrightness() > 0.85f;
}

TEST_F (HostedEditor, OpensWhileAudioRunsAndShowsTheFaceplate)
{
    auto editor = openWindow();
    ASSERT_TRUE (editor.isOpen());
    EXPECT_EQ (editor->getWidth(), 750);
    EXPECT_EQ (editor->getHeight(), 480);

    bool shown = false;
    captureOnceShown (
        *editor, "hosted-750x480.png", [] (const auto& image) { return showsMeterFace (image, 1.0f); }, shown);
    EXPECT_TRUE (shown);
}

TEST_F (HostedEditor, TheLogoOpensTheAboutBoxWhichMayOutliveTheEditor)
{
    auto editor = openWindow();
    ASSERT_TRUE (editor.isOpen());
    bool shown = false;
    captureOnceShown (
        *editor, "hosted-750x480.png", [] (const auto& image) { return showsMeterFace (image, 1.0f); }, shown);

    const auto windowsBefore = xwindow::shownTopLevelWindows().size();
    xwindow::click (editor->getPeer()->getNativeHandle(), {700, 400});

    const auto opened = pumpMessagesUntil ([&] { return xwindow::shownTopLevelWindows().size() == windowsBefore + 1; });
    EXPECT_TRUE (opened) << "one about box";

    editor.close();
    settle (200);
}

// The input meter's window (its face and needle) at 750 × 480.
const juce::Rectangle<int> kInputMeterWindow{104, 148, 110, 82};

int pixelsChangedIn (const juce::Image& before, const juce::Image& after, juce::Rectangle<int> area)
{
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                ++changed;
    return changed;
}

// In silence the needles come to rest and the window has nothing left to paint for a while; when
// the music starts again, the needle must move on screen again.
TEST_F (HostedEditor, TheMeterMovesAgainAfterSilence)
{
    loudness = 0.0f;
    auto editor = openWindow();
    ASSERT_TRUE (editor.isOpen());
    bool shown = false;
    captureOnceShown (
        *editor, "hosted-750x480-silent.png", [] (const auto& image) { return showsMeterFace (image, 1.0f); }, shown);
    ASSERT_TRUE (shown);
    settle (1500);
    const auto still = capture (*editor);

    loudness = 1.0f;
    bool moved = false;
    captureOnceShown (
        *editor, "hosted-750x480-playing.png",
        [&] (const auto& image) { return pixelsChangedIn (still, image, kInputMeterWindow) > 50; }, moved);
    EXPECT_TRUE (moved) << "the input needle moved on screen";
}

// The preset keys beside the cassette at 750 × 480, both with a tooltip; a tip opens beside the
// pointer, away from the window's nearest corner, and has the kit's dark panel colour.
constexpr juce::Point<int> kPreviousPresetKey{252, 299};
constexpr juce::Point<int> kNextPresetKey{508, 299};

juce::Rectangle<int> tipAreaBeside (juce::Point<int> pointer)
{
    const auto x = pointer.x < 375 ? pointer.x + 28 : pointer.x - 56;
    return {x, pointer.y - 26, 32, 14};
}

bool showsTipBeside (const juce::Image& image, juce::Point<int> pointer)
{
    const auto area = tipAreaBeside (pointer);
    int dark = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const auto near = [] (int channel, int wanted) { return std::abs (channel - wanted) <= 3; };
            if (near (c.getRed(), 0x2a) && near (c.getGreen(), 0x26) && near (c.getBlue(), 0x22))
                ++dark;
        }
    return dark > area.getWidth() * area.getHeight() / 3;
}

struct PointerVisit
{
    juce::Point<int> at;
    bool offTheWindow;
};

struct TooltipTour
{
    const char* name;
    std::vector<PointerVisit> visits;
};

class HostedEditorTooltips : public HostedEditor, public ::testing::WithParamInterface<TooltipTour>
{
};

INSTANTIATE_TEST_SUITE_P (
    Tours, HostedEditorTooltips,
    ::testing::Values (TooltipTour{"OneKey", {{kPreviousPresetKey, false}}},
                       TooltipTour{"BothKeys", {{kPreviousPresetKey, false}, {kNextPresetKey, false}}},
                       TooltipTour{"BackAfterLeavingTheWindow",
                                   {{kPreviousPresetKey, false}, {{5, 5}, true}, {kNextPresetKey, false}}}),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

// The pointer rests on each key in turn and its tip must show there; off the window, no tip shows.
TEST_P (HostedEditorTooltips, ShowWhereThePointerRests)
{
    auto editor = openWindow();
    ASSERT_TRUE (editor.isOpen());
    bool shown = false;
    const auto before = captureOnceShown (
        *editor, "hosted-750x480.png", [] (const auto& image) { return showsMeterFace (image, 1.0f); }, shown);
    ASSERT_TRUE (shown);
    for (const auto key : {kPreviousPresetKey, kNextPresetKey})
        ASSERT_FALSE (showsTipBeside (before, key)) << "no tip before the pointer comes";

    auto* window = editor->getPeer()->getNativeHandle();
    xwindow::focus (window, kInputMeterFace);
    juce::Point<int> lastKey;
    int step = 0;
    for (const auto& visit : GetParam().visits)
    {
        const auto name = "hosted-tooltip-" + juce::String (GetParam().name) + "-" + juce::String (++step) + ".png";
        if (visit.offTheWindow)
        {
            xwindow::movePointerOnScreen (visit.at);
            captureOnceShown (
                *editor, name, [&] (const auto& image) { return !showsTipBeside (image, lastKey); }, shown);
            EXPECT_TRUE (shown) << "the tip went with the pointer, step " << step;
            continue;
        }

        xwindow::movePointer (window, visit.at);
        captureOnceShown (
            *editor, name, [&] (const auto& image) { return showsTipBeside (image, visit.at); }, shown);
        EXPECT_TRUE (shown) << "a tip beside the key at " << visit.at.toString() << ", step " << step;
        lastKey = visit.at;
    }

    xwindow::movePointerOnScreen ({5, 5});
}

struct HostResize
{
    juce::Point<int> requested;
    juce::Point<int> expected;
};

class HostedEditorResize : public HostedEditor, public ::testing::WithParamInterface<HostResize>
{
};

// The plug-in answers every request with a size within 750 × 480 … 1125 × 720 at 1.5625 : 1.
INSTANTIATE_TEST_SUITE_P (Requests, HostedEditorResize,
                          ::testing::Values (HostResize{{1125, 720}, {1125, 720}},
                                             HostResize{{2400, 2400}, {1125, 720}}, HostResize{{200, 100}, {750, 480}},
                                             HostResize{{1000, 1000}, {1000, 640}}, HostResize{{900, 400}, {750, 480}}),
                          [] (const auto& caseInfo)
                          {
                              const auto& asked = caseInfo.param.requested;
                              return "asked" + std::to_string (asked.x) + "by" + std::to_string (asked.y);
                          });

TEST_P (HostedEditorResize, TheConstraintsHold)
{
    auto editor = openWindow();
    ASSERT_TRUE (editor.isOpen());

    editor->setSize (GetParam().requested.x, GetParam().requested.y);
    settle();

    EXPECT_EQ (editor->getWidth(), GetParam().expected.x);
    EXPECT_EQ (editor->getHeight(), GetParam().expected.y);

    const auto scale = (float)editor->getWidth() / 750.0f;
    bool followed = false;
    captureOnceShown (
        *editor, "hosted-" + juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight()) + ".png",
        [scale] (const auto& image) { return showsMeterFace (image, scale); }, followed);
    EXPECT_TRUE (followed) << "the faceplate follows the window";
}

std::int64_t residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (std::int64_t)sysconf (_SC_PAGESIZE);
}

TEST_F (HostedEditor, OpensAndClosesRepeatedlyWithoutGrowing)
{
    const auto cycle = [this]
    {
        auto editor = openWindow();
        ASSERT_TRUE (editor.isOpen());
        editor->setSize (1125, 720);
        settle (100);
    };

    for (int round = 0; round < 3; ++round)
        cycle();
    const auto before = residentBytes();

    for (int round = 0; round < 10; ++round)
        cycle();
    const auto growth = residentBytes() - before;

    // One leaked editor would hold at least its 1125 × 720 rack image (3 MB).
    EXPECT_LT (growth, 12 * 1024 * 1024) << "grew by " << growth << " bytes";
}

// A feed in the update folder offering a newer release: the pill shows as soon as the editor opens.
class HostedEditorWithUpdate : public HostedEditor
{
protected:
    void SetUp() override
    {
        const auto folder = juce::File (juce::SystemStats::getEnvironmentVariable ("BRINDLE_UPDATE_DIR", {}));
        cache = folder.getChildFile ("feed.json");
        const auto now = juce::String (juce::Time::currentTimeMillis());
        cache.replaceWithText ("{\"fetchedAt\": " + now + ", \"attemptedAt\": " + now +
                               ", \"feed\": {\"schema\": 1, \"products\": {\"velto\": {\"name\": \"Velto\", "
                               "\"notes\": [\"Smoother wobble at low settings.\"], \"" +
                               juce::String (brupdate::platformKey()) +
                               "\": {\"version\": \"1.1.0\", "
                               "\"url\": \"https://brindle-audio.com/velto-1.1.0.tar.gz\"}}}}}");
        HostedEditor::SetUp();
    }

    void TearDown() override
    {
        HostedEditor::TearDown();
        cache.deleteFile();
    }

    juce::File cache;
};

TEST_F (HostedEditorWithUpdate, ClosesWhileTheUpdatePanelIsOpen)
{
    auto editor = openWindow();
    ASSERT_TRUE (editor.isOpen());

    // The pill spans x 550 … 642, y 20 … 40 in the house orange.
    bool pillShown = false;
    captureOnceShown (
        *editor, "hosted-750x480-update.png",
        [] (const auto& image) { return image.getPixelAt (556, 30).getRed() > 200; }, pillShown);
    ASSERT_TRUE (pillShown);

    xwindow::click (editor->getPeer()->getNativeHandle(), {556, 30});

    // The panel dims the whole editor: the input meter's cream face turns grey.
    bool panelShown = false;
    captureOnceShown (
        *editor, "hosted-750x480-panel.png",
        [] (const auto& image)
        { return image.getPixelAt (kInputMeterFace.x, kInputMeterFace.y).getBrightness() < 0.75f; },
        panelShown);
    EXPECT_TRUE (panelShown);

    editor.close();
}
} // namespace

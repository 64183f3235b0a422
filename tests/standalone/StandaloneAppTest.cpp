#include <gtest/gtest.h>

// Xlib after JUCE and GoogleTest: its macros (None, Bool, Status) would clash with their names.
#include "AppWindows.h"
#include "XWindowCapture.h"

#include <set>

namespace
{
using namespace appwindows;

void saveForTheDocs (const juce::Image& image)
{
    const auto root = juce::SystemStats::getEnvironmentVariable ("VELTO_TEST_OUTPUT", {});

    if (root.isEmpty())
        return;

    const auto file = juce::File (root).getChildFile ("standalone.png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *stream);
}
} // namespace

// The standalone app under a bare X server: it starts, shows the editor in its window with JUCE's
// audio settings at hand, and quits cleanly when the window is closed.
TEST (VeltoStandalone, StartsShowsItsWindowAndQuitsCleanly)
{
    const DisplayPtr display{XOpenDisplay (nullptr)};

    if (display == nullptr)
        GTEST_SKIP() << "no display to show the app on";

    ASSERT_EQ (findShown (display.get(), "Velto"), 0u) << "another Velto window is already on the screen";

    AppRun run (testHome());
    auto& app = run.app;
    ASSERT_TRUE (run.started);

    ::Window window = 0;
    ASSERT_TRUE (waitFor ([&] { return (window = findShown (display.get(), "Velto")) != 0; }, 30000))
        << "no window titled Velto appeared";
    ASSERT_TRUE (app.isRunning());

    // Time for the editor's first paint and the meters' first ticks.
    juce::Thread::sleep (1500);
    XWindowAttributes attributes{};
    ASSERT_NE (XGetWindowAttributes (display.get(), window, &attributes), 0);
    EXPECT_GE (attributes.width, 750);
    EXPECT_GE (attributes.height, 480);

    const auto shot = xwindow::capture (reinterpret_cast<void*> ((juce::pointer_sized_uint)window), attributes.width,
                                        attributes.height);
    ASSERT_TRUE (shot.isValid());
    saveForTheDocs (shot);

    std::set<juce::uint32> colours;
    for (int y = 0; y < shot.getHeight(); y += 4)
        for (int x = 0; x < shot.getWidth(); x += 4)
            colours.insert (shot.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 200u) << "the window looks blank";

    // The close box at the right end of the app's title bar, as the screenshot shows it.
    ASSERT_TRUE (closeAndWait (display.get(), window, app)) << "the app did not quit after its window was closed";
    EXPECT_EQ (app.getExitCode(), 0u);
    EXPECT_EQ (findShown (display.get(), "Velto"), 0u);
}

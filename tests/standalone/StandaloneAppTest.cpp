#include "XWindowCapture.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Xlib after JUCE: its macros (None, Bool, Status) would otherwise clash with JUCE's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <set>

namespace
{
struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};

using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The app's main window as the X server shows it: a mapped top-level window titled "Velto".
::Window findShownWindow (Display* display, const char* title)
{
    ::Window found = 0;

    for (auto* shown : xwindow::shownTopLevelWindows())
    {
        const auto window = (::Window) reinterpret_cast<juce::pointer_sized_uint> (shown);
        XTextProperty name{};

        if (XGetWMName (display, window, &name) != 0 && name.value != nullptr)
        {
            if (juce::String::fromUTF8 ((const char*)name.value, (int)name.nitems) == title)
                found = window;

            XFree (name.value);
        }
    }

    return found;
}

template <typename Condition> bool waitFor (Condition condition, int milliseconds)
{
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
         juce::Time::getMillisecondCounter() < end; juce::Thread::sleep (50))
        if (condition())
            return true;

    return condition();
}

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

    ASSERT_EQ (findShownWindow (display.get(), "Velto"), 0u) << "another Velto window is already on the screen";

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray{VELTO_STANDALONE_PATH}, 0));

    ::Window window = 0;
    ASSERT_TRUE (waitFor ([&] { return (window = findShownWindow (display.get(), "Velto")) != 0; }, 30000))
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
    xwindow::click (reinterpret_cast<void*> ((juce::pointer_sized_uint)window), {attributes.width - 20, 16});
    const auto quit = app.waitForProcessToFinish (15000);

    if (!quit)
        app.kill();

    ASSERT_TRUE (quit) << "the app did not quit after its window was closed";
    EXPECT_EQ (app.getExitCode(), 0u);
    EXPECT_EQ (findShownWindow (display.get(), "Velto"), 0u);
}

#include "AppWindows.h"

#include "XWindowCapture.h"

#include <X11/Xutil.h>

#include <cstdlib>

namespace appwindows
{
AppRun::AppRun (const juce::File& home)
{
    home.createDirectory();
    const auto previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    started = app.start (juce::StringArray{VELTO_STANDALONE_PATH}, 0);
    ::setenv ("HOME", previous.toRawUTF8(), 1);
}

AppRun::~AppRun()
{
    if (app.isRunning())
        app.kill();
}

juce::File testHome()
{
    return juce::File (VELTO_TEST_HOME);
}

::Window findShown (Display* display, const char* title)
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

bool closeAndWait (Display* display, ::Window window, juce::ChildProcess& app)
{
    // A window shown a moment ago may not take its first click yet; the close box is clicked again
    // every 3 s.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        XWindowAttributes attributes{};

        if (XGetWindowAttributes (display, window, &attributes) != 0)
            xwindow::click (reinterpret_cast<void*> ((juce::pointer_sized_uint)window), {attributes.width - 20, 16});

        if (app.waitForProcessToFinish (3000))
            return true;
    }

    app.kill();
    return false;
}
} // namespace appwindows

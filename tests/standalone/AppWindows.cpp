#include "AppWindows.h"

#include "XWindowCapture.h"

#include <X11/Xutil.h>

namespace appwindows
{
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
    XWindowAttributes attributes{};

    if (XGetWindowAttributes (display, window, &attributes) != 0)
        xwindow::click (reinterpret_cast<void*> ((juce::pointer_sized_uint)window), {attributes.width - 20, 16});

    const auto quit = app.waitForProcessToFinish (15000);

    if (!quit)
        app.kill();

    return quit;
}
} // namespace appwindows

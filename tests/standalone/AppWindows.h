#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Xlib after JUCE: its macros (None, Bool, Status) would otherwise clash with JUCE's names.
#include <X11/Xlib.h>

#include <memory>

// The standalone app started with a home folder of its own, and its windows as the X server shows
// them, found and closed from outside the app.
namespace appwindows
{
// The app's run, killed if a test ends while it still runs.
class AppRun
{
public:
    explicit AppRun (const juce::File& home);
    ~AppRun();

    juce::ChildProcess app;
    bool started = false;
};

// The home the tests give the app: the build's own, never the user's.
juce::File testHome();

struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};

using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A mapped top-level window with this title, or 0.
::Window findShown (Display* display, const char* title);

// Clicks the close box at the right end of a window's title bar drawn by JUCE, and waits up to
// 15 s for the app to end; kills it if it does not. True when it ended by itself.
bool closeAndWait (Display* display, ::Window window, juce::ChildProcess& app);

template <typename Condition> bool waitFor (Condition condition, int milliseconds)
{
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
         juce::Time::getMillisecondCounter() < end; juce::Thread::sleep (50))
        if (condition())
            return true;

    return condition();
}
} // namespace appwindows

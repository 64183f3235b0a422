#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace
{
// Xlib's default handler ends the process on any protocol error; a host must survive a plug-in's
// stray request instead.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

// A console host: JUCE prepares Xlib for threads and installs error handlers only inside a full
// JUCEApplication, so this main does both before anything touches the display.
int main (int argc, char** argv)
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}

#include "XWindowCapture.h"

// Xlib after JUCE: its macros (None, Bool, Status) would otherwise clash with JUCE's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <utility>

namespace xwindow
{
namespace
{
struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};

using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

::Window asWindow (void* nativeWindow)
{
    return (::Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow);
}

void send (Display* display, ::Window target, int type, juce::Point<int> at, juce::Point<int> root)
{
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = target;
    event.xbutton.root = DefaultRootWindow (display);
    event.xbutton.time = CurrentTime;
    event.xbutton.x = at.x;
    event.xbutton.y = at.y;
    event.xbutton.x_root = root.x;
    event.xbutton.y_root = root.y;
    event.xbutton.button = Button1;
    event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    event.xbutton.same_screen = True;
    XSendEvent (display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
}
// The window a real click at the point would reach (the plug-in's own, embedded one), and the
// point in its coordinates. Translating into the same window reports the child under the point.
std::pair<::Window, juce::Point<int>> deepestWindowAt (Display* d, ::Window top, juce::Point<int> at)
{
    auto deepest = top;
    auto local = at;

    for (;;)
    {
        ::Window below = 0, ignored = 0;
        int x = 0, y = 0;

        if (!XTranslateCoordinates (d, deepest, deepest, local.x, local.y, &x, &y, &below) || below == 0)
            break;

        XTranslateCoordinates (d, deepest, below, local.x, local.y, &x, &y, &ignored);
        deepest = below;
        local = {x, y};
    }

    return {deepest, local};
}
} // namespace

juce::Image capture (void* nativeWindow, int width, int height)
{
    const DisplayPtr display{XOpenDisplay (nullptr)};

    if (display == nullptr || width <= 0 || height <= 0)
        return {};

    auto* pixels =
        XGetImage (display.get(), asWindow (nativeWindow), 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);

    if (pixels == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto p = XGetPixel (pixels, x, y);
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (p >> 16), (juce::uint8) (p >> 8), (juce::uint8)p));
        }

    XDestroyImage (pixels);
    return image;
}

juce::Array<void*> shownTopLevelWindows()
{
    juce::Array<void*> shown;
    const DisplayPtr display{XOpenDisplay (nullptr)};

    if (display == nullptr)
        return shown;

    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display.get(), DefaultRootWindow (display.get()), &root, &parent, &children, &count) == 0)
        return shown;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes (display.get(), children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            shown.add (reinterpret_cast<void*> ((juce::pointer_sized_uint)children[i]));
    }

    if (children != nullptr)
        XFree (children);

    return shown;
}

void click (void* nativeWindow, juce::Point<int> at)
{
    const DisplayPtr display{XOpenDisplay (nullptr)};

    if (display == nullptr)
        return;

    auto* d = display.get();
    const auto top = asWindow (nativeWindow);
    auto [deepest, local] = deepestWindowAt (d, top, at);

    ::Window ignored = 0;
    juce::Point<int> root;
    XTranslateCoordinates (d, top, DefaultRootWindow (d), at.x, at.y, &root.x, &root.y, &ignored);

    send (d, deepest, ButtonPress, local, root);
    send (d, deepest, ButtonRelease, local, root);
    XFlush (d);
}

void focus (void* nativeWindow, juce::Point<int> at)
{
    const DisplayPtr display{XOpenDisplay (nullptr)};

    if (display == nullptr)
        return;

    XSetInputFocus (display.get(), deepestWindowAt (display.get(), asWindow (nativeWindow), at).first, RevertToParent,
                    CurrentTime);
    XFlush (display.get());
}

void movePointer (void* nativeWindow, juce::Point<int> at)
{
    const DisplayPtr display{XOpenDisplay (nullptr)};

    if (display == nullptr)
        return;

    XWarpPointer (display.get(), 0, asWindow (nativeWindow), 0, 0, 0, 0, at.x, at.y);
    XFlush (display.get());
}

void movePointerOnScreen (juce::Point<int> at)
{
    const DisplayPtr display{XOpenDisplay (nullptr)};

    if (display == nullptr)
        return;

    XWarpPointer (display.get(), 0, DefaultRootWindow (display.get()), 0, 0, 0, 0, at.x, at.y);
    XFlush (display.get());
}
} // namespace xwindow

// A JUCE window that has had nothing to paint for a while lets its repaint timer rest; everything
// that asks for paint afterwards must still reach the screen, and the window's backing image must
// still be given back. Read from the X server, as a user would see it.
#include "MessagePump.h"
#include "XWindowCapture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace
{
const juce::Colour kGreen{0xff1ea05a};
const juce::Colour kBlue{0xff2050c0};
const juce::Colour kRed{0xffc02020};

class Swatch : public juce::Component
{
public:
    explicit Swatch (juce::Colour c) : colour (c) {}

    void paint (juce::Graphics& g) override { g.fillAll (colour); }

    juce::Colour colour;
};

void openOnDesktop (juce::Component& window, juce::Rectangle<int> bounds)
{
    window.setBounds (bounds);
    window.addToDesktop (0);
    window.setVisible (true);
}

juce::Image capture (juce::Component& window)
{
    auto* peer = window.getPeer();
    return peer != nullptr ? xwindow::capture (peer->getNativeHandle(), window.getWidth(), window.getHeight())
                           : juce::Image();
}

bool showsColourAt (juce::Component& window, juce::Point<int> at, juce::Colour colour)
{
    return pumpMessagesUntil (
        [&]
        {
            const auto image = capture (window);
            return image.isValid() && image.getPixelAt (at.x, at.y).getARGB() == colour.getARGB();
        },
        2000);
}

// Bytes in the shared-memory segments this process made (JUCE's window images when the X
// server takes them that way), from the kernel's table.
long long sharedImageBytes()
{
    std::ifstream table ("/proc/sysvipc/shm");
    std::string line;
    std::getline (table, line);
    long long total = 0;
    while (std::getline (table, line))
    {
        std::istringstream fields (line);
        long long key = 0, id = 0, size = 0, creator = 0;
        std::string permissions;
        fields >> key >> id >> permissions >> size >> creator;
        if (creator == (long long)getpid())
            total += size;
    }
    return total;
}

class RestingWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display to open a window on";

        openOnDesktop (window, {60, 60, 200, 120});
        ASSERT_TRUE (showsColourAt (window, centre(), kGreen)) << "the window's first paint";
        // Many timer periods with nothing to paint: the repaint timer has gone to rest.
        pumpMessagesFor (300);
    }

    juce::Point<int> centre() const { return window.getLocalBounds().getCentre(); }

    Swatch window{kGreen};
};

struct LaterRepaint
{
    const char* name;
    juce::Rectangle<int> area;
    bool paintedAtOnce; // through the peer, as a drag-and-drop image or a host's idle call does
    bool rightAfterAnotherPaint; // asked for as soon as the paint before it was done
};

class RestingWindowPaints : public RestingWindow, public ::testing::WithParamInterface<LaterRepaint>
{
};

INSTANTIATE_TEST_SUITE_P (Repaints, RestingWindowPaints,
                          ::testing::Values (LaterRepaint{"WholeWindow", {0, 0, 200, 120}, false, false},
                                             LaterRepaint{"PartOfIt", {150, 80, 40, 30}, false, false},
                                             LaterRepaint{"PaintedAtOnce", {0, 0, 200, 120}, true, false},
                                             LaterRepaint{"RightAfterAnother", {150, 80, 40, 30}, false, true},
                                             LaterRepaint{"AtOnceRightAfterAnother", {0, 0, 200, 120}, true, true}),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST_P (RestingWindowPaints, TheNewColourReachesTheScreen)
{
    if (GetParam().rightAfterAnotherPaint)
    {
        window.colour = kRed;
        window.repaint (GetParam().area);
        drainPendingMessages();
    }

    window.colour = kBlue;
    window.repaint (GetParam().area);
    if (GetParam().paintedAtOnce)
        window.getPeer()->performAnyPendingRepaintsNow();

    EXPECT_TRUE (showsColourAt (window, GetParam().area.getCentre(), kBlue));
}

// A meter asks for a paint about 30 times a second, each after the last has been done.
TEST_F (RestingWindow, RepaintsAtAMetersPaceAllReachTheScreen)
{
    const juce::Rectangle<int> needle{90, 20, 20, 80};
    for (int frame = 0; frame < 12; ++frame)
    {
        window.colour = frame % 2 == 0 ? kBlue : kGreen;
        window.repaint (needle);
        ASSERT_TRUE (showsColourAt (window, needle.getCentre(), window.colour)) << "frame " << frame;
        pumpMessagesFor (33);
    }
}

TEST_F (RestingWindow, AWindowClosedWithAPaintAskedForIsGoneQuietly)
{
    window.repaint();
    window.removeFromDesktop();
    pumpMessagesFor (100);
    EXPECT_EQ (window.getPeer(), nullptr);
}

TEST_F (RestingWindow, AVBlankAttachmentAddedLaterIsCalled)
{
    int calls = 0;
    juce::VBlankAttachment attachment (&window, [&] { ++calls; });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return calls >= 5; }, 2000)) << calls << " calls";
}

TEST_F (RestingWindow, TheBackingImageIsGivenBackAfterThreeSeconds)
{
    window.repaint();
    const auto painted = pumpMessagesUntil ([] { return sharedImageBytes() > 0; }, 2000);
    if (!painted)
        GTEST_SKIP() << "the X server takes no shared-memory images";

    EXPECT_GE (sharedImageBytes(), 200 * 120 * 4);
    EXPECT_TRUE (pumpMessagesUntil ([] { return sharedImageBytes() == 0; }, 6000));
}
} // namespace

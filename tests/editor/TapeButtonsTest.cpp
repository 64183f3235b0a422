#include "EditorTestSupport.h"

#include "editor/TapeButtons.h"
#include "shell/ParameterLayout.h"
#include "shell/PluginProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Counts what a host would hear from the plug-in.
struct HostSide : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++valueChanges; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }

    void reset() { valueChanges = gestureBegins = gestureEnds = 0; }

    int valueChanges = 0;
    int gestureBegins = 0;
    int gestureEnds = 0;
};

class TapeSelector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buttons.setSize (122, 18);
        processor.addListener (&host);
    }

    void TearDown() override { processor.removeListener (&host); }

    void setChoice (int choice)
    {
        tape.setValueNotifyingHost (tape.convertTo0to1 ((float)choice));
        host.reset();
    }

    int choice() const { return juce::roundToInt (tape.convertFrom0to1 (tape.getValue())); }

    void releaseAt (float x, float y = 9.0f) { buttons.mouseUp (mouseEventAt (buttons, {x, y})); }

    VeltoProcessor processor;
    juce::RangedAudioParameter& tape = *processor.apvts.getParameter ("tape");
    TapeButtons buttons{tape, veltoparam::tapeChoices};
    HostSide host;
};

TEST_F (TapeSelector, StartsWithTheParametersChoiceLit)
{
    EXPECT_EQ (buttons.getIndex(), 0);

    setChoice (2);
    TapeButtons another (tape, veltoparam::tapeChoices);
    EXPECT_EQ (another.getIndex(), 2);
}

struct ClickCase
{
    float x;
    int expected;
};

class TapeSelectorClicks : public TapeSelector, public ::testing::WithParamInterface<ClickCase>
{
};

// 122 px wide, three buttons: gap 4.88, button 37.41, pitch 42.29; a button owns the gap after it.
INSTANTIATE_TEST_SUITE_P (At122Pixels, TapeSelectorClicks,
                          ::testing::Values (ClickCase{-10.0f, 0}, ClickCase{0.0f, 0}, ClickCase{37.0f, 0},
                                             ClickCase{42.2f, 0}, ClickCase{42.4f, 1}, ClickCase{84.5f, 1},
                                             ClickCase{84.7f, 2}, ClickCase{121.9f, 2}, ClickCase{500.0f, 2}));

TEST_P (TapeSelectorClicks, ReleaseSelectsTheButtonUnderItAsOneGesture)
{
    const auto expected = GetParam().expected;
    setChoice ((expected + 1) % 3);

    releaseAt (GetParam().x);

    EXPECT_EQ (choice(), expected);
    EXPECT_EQ (buttons.getIndex(), expected);
    EXPECT_EQ (host.gestureBegins, 1);
    EXPECT_EQ (host.gestureEnds, 1);
    EXPECT_EQ (host.valueChanges, 1);
}

TEST_F (TapeSelector, PopupMenuClicksAreLeftToTheHost)
{
    setChoice (0);
    buttons.mouseUp (mouseEventAt (buttons, {100.0f, 9.0f}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (choice(), 0);
    EXPECT_EQ (host.gestureBegins, 0);
    EXPECT_EQ (host.valueChanges, 0);
}

TEST_F (TapeSelector, TheVerticalPositionIsNotLookedAt)
{
    releaseAt (100.0f, -40.0f);
    EXPECT_EQ (choice(), 2);
}

TEST_F (TapeSelector, ClickingTheLitButtonSendsNothingToTheHost)
{
    setChoice (1);
    releaseAt (60.0f);

    EXPECT_EQ (choice(), 1);
    EXPECT_EQ (host.gestureBegins, 0);
    EXPECT_EQ (host.gestureEnds, 0);
    EXPECT_EQ (host.valueChanges, 0);
}

juce::Colour fillOfButton (TapeButtons& buttons, int button)
{
    juce::Image image (juce::Image::ARGB, buttons.getWidth(), buttons.getHeight(), true);
    juce::Graphics g (image);
    buttons.paintEntireComponent (g, false);
    // Below the caption, clear of the outline.
    return image.getPixelAt (juce::roundToInt ((float)button * 42.29f + 18.7f), 15);
}

TEST_F (TapeSelector, HostAutomationFromAnotherThreadRelightsTheMatchingButton)
{
    std::thread automation ([this] { tape.setValueNotifyingHost (tape.convertTo0to1 (2.0f)); });
    automation.join();

    EXPECT_TRUE (pumpMessagesUntil ([this] { return buttons.getIndex() == 2; }));

    EXPECT_EQ (fillOfButton (buttons, 0), juce::Colour (0xff2a2420));
    EXPECT_EQ (fillOfButton (buttons, 1), juce::Colour (0xff2a2420));
    EXPECT_EQ (fillOfButton (buttons, 2), juce::Colour (0xffe8973a));
}

TEST (TapeSelectorWithoutNames, DrawsNothingAndIgnoresClicks)
{
    VeltoProcessor processor;
    auto& tape = *processor.apvts.getParameter ("tape");
    TapeButtons buttons (tape, {});
    buttons.setSize (122, 18);

    buttons.mouseUp (mouseEventAt (buttons, {100.0f, 9.0f}));
    EXPECT_EQ (tape.getValue(), 0.0f);

    juce::Image image (juce::Image::ARGB, 122, 18, true);
    juce::Graphics g (image);
    buttons.paintEntireComponent (g, false);
    for (int x = 0; x < 122; ++x)
        EXPECT_EQ (image.getPixelAt (x, 9).getAlpha(), 0);
}
} // namespace

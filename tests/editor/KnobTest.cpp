#include "EditorTestSupport.h"
#include "ReferenceImages.h"

#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

// The editor's own knobs, as PluginEditor sets them up: look, sweep, drag, reset and value bubble.
namespace
{
const juce::File kReferences{VELTO_EDITOR_REFERENCES};

// Counts what a host would hear from the plug-in.
struct HostSide : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++valueChanges; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }

    int valueChanges = 0;
    int gestureBegins = 0;
    int gestureEnds = 0;
};

class EditorKnobs : public ::testing::Test
{
protected:
    void SetUp() override { processor.addListener (&host); }
    void TearDown() override { processor.removeListener (&host); }

    juce::Array<VeltoKnob*> knobs() { return childrenOfType<VeltoKnob> (face); }
    VeltoKnob& wear() { return *knobs()[1]; }
    juce::RangedAudioParameter& wearParameter() { return *processor.apvts.getParameter ("wear"); }

    juce::MouseEvent at (juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        return mouseEventAt (wear(), position, mods);
    }

    VeltoProcessor processor;
    VeltoEditor editor{processor};
    VeltoFace& face = *childrenOfType<VeltoFace> (*childrenOfType<RackPanel> (editor).getFirst()).getFirst();
    HostSide host;
};

TEST_F (EditorKnobs, AreVerticalDragRotariesSweeping270DegreesWithoutTextBoxes)
{
    ASSERT_EQ (knobs().size(), 4);
    for (auto* knob : knobs())
    {
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        const auto rotary = knob->getRotaryParameters();
        EXPECT_FLOAT_EQ (rotary.startAngleRadians, 1.25f * juce::MathConstants<float>::pi);
        EXPECT_FLOAT_EQ (rotary.endAngleRadians, 2.75f * juce::MathConstants<float>::pi);
        EXPECT_TRUE (rotary.stopAtEnd);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_NE (dynamic_cast<VeltoLookAndFeel*> (&knob->getLookAndFeel()), nullptr);
    }
}

struct PointerCase
{
    float value; // percent, on the wear knob
    float degreesFromUp;
};

class EditorKnobPointer : public EditorKnobs, public ::testing::WithParamInterface<PointerCase>
{
};

// Half past seven, twelve o'clock, half past four, and a quarter of the way.
INSTANTIATE_TEST_SUITE_P (Sweep, EditorKnobPointer,
                          ::testing::Values (PointerCase{0.0f, -135.0f}, PointerCase{50.0f, 0.0f},
                                             PointerCase{100.0f, 135.0f}, PointerCase{25.0f, -67.5f}));

TEST_P (EditorKnobPointer, PointsWhereTheParameterSays)
{
    wearParameter().setValueNotifyingHost (wearParameter().convertTo0to1 (GetParam().value));
    auto& knob = wear();
    juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
    {
        juce::Graphics g (image);
        knob.paintEntireComponent (g, false);
    }

    expectKnobPointerAt (image, GetParam().degreesFromUp);
}

struct DragCase
{
    const char* name;
    float pixelsUp;
    juce::ModifierKeys mods;
    float expectedPercent; // from the default of 30 %
};

class EditorKnobDrag : public EditorKnobs, public ::testing::WithParamInterface<DragCase>
{
};

// 250 pixels turn a knob through its range, 2500 with Shift held.
INSTANTIATE_TEST_SUITE_P (
    Drags, EditorKnobDrag,
    ::testing::Values (DragCase{"up", 25.0f, juce::ModifierKeys::leftButtonModifier, 40.0f},
                       DragCase{"down", -25.0f, juce::ModifierKeys::leftButtonModifier, 20.0f},
                       DragCase{"fineUp", 25.0f,
                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                                    juce::ModifierKeys::shiftModifier),
                                31.0f},
                       DragCase{"pastTheEnd", 1000.0f, juce::ModifierKeys::leftButtonModifier, 100.0f}),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST_P (EditorKnobDrag, TurnsTheKnobAsOneGesture)
{
    const auto centre = wear().getLocalBounds().getCentre().toFloat();
    wear().mouseDown (at (centre, GetParam().mods));
    wear().mouseDrag (at (centre.translated (0.0f, -GetParam().pixelsUp), GetParam().mods));
    wear().mouseUp (at (centre.translated (0.0f, -GetParam().pixelsUp), GetParam().mods));

    EXPECT_NEAR (wearParameter().convertFrom0to1 (wearParameter().getValue()), GetParam().expectedPercent, 0.06f);
    EXPECT_EQ (host.gestureBegins, 1);
    EXPECT_EQ (host.gestureEnds, 1);
}

TEST_F (EditorKnobs, ShiftPressedMidDragSlowsTheKnobWithoutAJump)
{
    const auto centre = wear().getLocalBounds().getCentre().toFloat();
    const juce::ModifierKeys shift (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

    wear().mouseDown (at (centre));
    wear().mouseDrag (at (centre.translated (0.0f, -25.0f)));
    wear().mouseDrag (at (centre.translated (0.0f, -25.0f), shift));
    EXPECT_NEAR (wearParameter().convertFrom0to1 (wearParameter().getValue()), 40.0f, 0.06f);

    wear().mouseDrag (at (centre.translated (0.0f, -50.0f), shift));
    wear().mouseUp (at (centre.translated (0.0f, -50.0f), shift));
    EXPECT_NEAR (wearParameter().convertFrom0to1 (wearParameter().getValue()), 41.0f, 0.06f);
}

TEST_F (EditorKnobs, PopupMenuClicksAndDragsAreLeftToTheHost)
{
    const auto centre = wear().getLocalBounds().getCentre().toFloat();
    const auto before = wearParameter().getValue();
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

    wear().mouseDown (at (centre, right));
    wear().mouseDrag (at (centre.translated (0.0f, -60.0f), right));
    wear().mouseUp (at (centre.translated (0.0f, -60.0f), right));

    EXPECT_FLOAT_EQ (wearParameter().getValue(), before);
    EXPECT_EQ (host.gestureBegins, 0);
    EXPECT_EQ (host.valueChanges, 0);
    EXPECT_EQ (wear().getCurrentPopupDisplay(), nullptr);
}

TEST_F (EditorKnobs, DraggingShowsTheParametersOwnTextInABubbleAboveTheKnob)
{
    const auto centre = wear().getLocalBounds().getCentre().toFloat();
    wear().mouseDown (at (centre));
    wear().mouseDrag (at (centre.translated (0.0f, -25.0f)));

    auto* bubble = wear().getCurrentPopupDisplay();
    ASSERT_NE (bubble, nullptr);
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_EQ (bubble->getParentComponent(), &face) << "drawn on the face, inside the window";
    EXPECT_LT (bubble->getBounds().getCentreY(), wear().getY()) << "above the knob";
    EXPECT_EQ (wear().getTextFromValue (wear().getValue()), "40 %");

    const auto area = bubble->getBounds().getUnion (wear().getBounds()).expanded (6);
    const auto picture = face.createComponentSnapshot (area, true, 1.0f);
    EXPECT_TRUE (matchesReference (picture, kReferences, "wear-knob-bubble"));

    wear().mouseUp (at (centre.translated (0.0f, -25.0f)));
    pumpMessagesUntil ([this] { return wear().getCurrentPopupDisplay() == nullptr; }, 3000);
    EXPECT_EQ (wear().getCurrentPopupDisplay(), nullptr) << "the bubble goes after the drag";
}

TEST_F (EditorKnobs, EveryKnobsBubbleShowsItsParametersOwnText)
{
    // Every knob's text comes from its parameter: percentages here.
    const char* const ids[] = {"wobble", "wear", "mix", "drive"};
    for (int i = 0; i < 4; ++i)
    {
        auto& parameter = *processor.apvts.getParameter (ids[i]);
        EXPECT_EQ (knobs()[i]->getTextFromValue (knobs()[i]->getValue()),
                   parameter.getText (parameter.getValue(), 0))
            << ids[i];
    }
}
} // namespace

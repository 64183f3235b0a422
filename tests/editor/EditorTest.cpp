#include "EditorTestSupport.h"

#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// The editor's parts, found the way the component tree holds them.
struct EditorParts
{
    explicit EditorParts (VeltoEditor& editor)
    {
        rack = childrenOfType<RackPanel> (editor).getFirst();
        face = childrenOfType<VeltoFace> (*rack).getFirst();
        pill = childrenOfType<brupdate::UpdatePill> (*rack).getFirst();
        knobs = childrenOfType<VeltoKnob> (*face);
        meters = childrenOfType<VeltoVu> (*face);
        tape = childrenOfType<TapeButtons> (*face).getFirst();
    }

    RackPanel* rack = nullptr;
    VeltoFace* face = nullptr;
    brupdate::UpdatePill* pill = nullptr;
    juce::Array<VeltoKnob*> knobs; // wobble, wear, mix, drive
    juce::Array<VeltoVu*> meters;     // in, out
    TapeButtons* tape = nullptr;
};

class Editor : public ::testing::Test
{
protected:
    VeltoProcessor processor;
    VeltoEditor editor{processor};
    EditorParts parts{editor};
};

TEST_F (Editor, OpensAtItsDesignSizeWithEveryPartInPlace)
{
    EXPECT_EQ (editor.getWidth(), 750);
    EXPECT_EQ (editor.getHeight(), 480);
    ASSERT_NE (parts.face, nullptr);
    ASSERT_NE (parts.tape, nullptr);
    EXPECT_EQ (parts.knobs.size(), 4);
    EXPECT_EQ (parts.meters.size(), 2);
    EXPECT_TRUE (parts.face->image.isValid());
    EXPECT_EQ (parts.face->image.getWidth(), 2000);
    EXPECT_EQ (parts.face->image.getHeight(), 1280);
}

TEST_F (Editor, ResizeLimitsAndAspectRatio)
{
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_TRUE (editor.isResizable());
    EXPECT_EQ (constrainer->getMinimumWidth(), 750);
    EXPECT_EQ (constrainer->getMinimumHeight(), 480);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1125);
    EXPECT_EQ (constrainer->getMaximumHeight(), 720);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.5625);
}

struct ResizeRequest
{
    juce::Rectangle<int> requested;
    juce::Rectangle<int> expected;
};

class EditorResize : public Editor, public ::testing::WithParamInterface<ResizeRequest>
{
};

INSTANTIATE_TEST_SUITE_P (HostRequests, EditorResize,
                          ::testing::Values (ResizeRequest{{0, 0, 1125, 720}, {0, 0, 1125, 720}},
                                             ResizeRequest{{0, 0, 2400, 1536}, {0, 0, 1125, 720}},
                                             ResizeRequest{{0, 0, 300, 192}, {0, 0, 750, 480}},
                                             ResizeRequest{{0, 0, 900, 576}, {0, 0, 900, 576}}));

TEST_P (EditorResize, TheConstraintsHold)
{
    editor.setBoundsConstrained (GetParam().requested);
    EXPECT_EQ (editor.getBounds(), GetParam().expected);
}

struct PlacedChild
{
    const char* name;
    std::function<juce::Component*(EditorParts&)> find;
    juce::Rectangle<int> pixels;
};

const PlacedChild kLayout[] = {
    {"wobbleKnob", [] (EditorParts& p) { return p.knobs[0]; }, {174, 343, 96, 96}},
    {"wearKnob", [] (EditorParts& p) { return p.knobs[1]; }, {332, 343, 96, 96}},
    {"mixKnob", [] (EditorParts& p) { return p.knobs[2]; }, {484, 343, 96, 96}},
    {"driveKnob", [] (EditorParts& p) { return p.knobs[3]; }, {89, 272, 51, 51}},
    {"vuIn", [] (EditorParts& p) { return p.meters[0]; }, {103, 148, 115, 86}},
    {"vuOut", [] (EditorParts& p) { return p.meters[1]; }, {542, 148, 115, 86}},
    {"tapeButtons", [] (EditorParts& p) { return p.tape; }, {54, 357, 114, 18}},
};

class EditorLayout : public Editor, public ::testing::WithParamInterface<juce::Point<int>>
{
};

INSTANTIATE_TEST_SUITE_P (WindowSizes, EditorLayout,
                          ::testing::Values (juce::Point<int>{750, 480}, juce::Point<int>{900, 576},
                                             juce::Point<int>{1125, 720}));

// The face always measures 750 × 480 inside the scaled rack, so s = 0.75 at every window size.
TEST_P (EditorLayout, EveryChildSitsOnItsPixelRectangle)
{
    editor.setSize (GetParam().x, GetParam().y);

    EXPECT_EQ (parts.face->getBounds(), juce::Rectangle<int> (0, 0, 750, 480));
    for (const auto& child : kLayout)
        EXPECT_EQ (child.find (parts)->getBounds(), child.pixels) << child.name;

    EXPECT_EQ (parts.rack->getChildren().getLast(), parts.pill) << "the pill stays above the face";
}

TEST_F (Editor, MetersReadTheProcessorsLevelsWhileBlocksArrive)
{
    processor.inputLevel = 1.0f;
    processor.outputLevel = 0.0f;
    for (int tick = 0; tick < 10; ++tick)
    {
        ++processor.blockCount;
        for (auto* meter : parts.meters)
            meter->tick();
    }

    EXPECT_GT (parts.meters[0]->getLevel(), 0.9f);
    EXPECT_EQ (parts.meters[1]->getLevel(), 0.0f);
}

// A host that stops or bypasses the plug-in leaves the last levels standing; the meters must not.
TEST_F (Editor, MetersFallBackToRestWhenTheProcessorStopsProcessing)
{
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> loud (2, 512);
    juce::MidiBuffer midi;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            loud.setSample (channel, i, i % 2 == 0 ? 0.7f : -0.7f);

    const auto tick = [this]
    {
        for (auto* meter : parts.meters)
            meter->tick();
    };

    for (int i = 0; i < 20; ++i)
    {
        auto block = loud;
        processor.processBlock (block, midi);
        tick();
    }
    ASSERT_GT (parts.meters[0]->getLevel(), 0.5f);
    ASSERT_GT (processor.inputLevel.load(), 0.5f);

    for (int i = 0; i < 60; ++i)
        tick();
    EXPECT_LT (parts.meters[0]->getLevel(), 0.01f);
    EXPECT_LT (parts.meters[1]->getLevel(), 0.01f);
}

// The frame's timer is the editor's only one: its tick moves both meters and updates the label.
TEST_F (Editor, TheFramesTickEvery33MillisecondsDrivesBothMetersAndTheLabel)
{
    EXPECT_EQ (editor.getTickInterval(), 33);

    auto* label = childrenOfType<CassetteLabel> (*parts.face).getFirst();
    ASSERT_NE (label, nullptr);
    ASSERT_EQ (label->shownTape(), 0);

    processor.inputLevel = 1.0f;
    processor.outputLevel = 0.5f;
    processor.apvts.getParameter (veltoparam::tape.id)->setValueNotifyingHost (1.0f);

    EXPECT_TRUE (pumpMessagesUntil (
        [&]
        {
            ++processor.blockCount;
            return parts.meters[0]->getLevel() > 0.5f && parts.meters[1]->getLevel() > 0.5f && label->shownTape() == 2;
        }));
}

class EditorKnobReset : public Editor, public ::testing::WithParamInterface<std::pair<int, const char*>>
{
};

INSTANTIATE_TEST_SUITE_P (Knobs, EditorKnobReset,
                          ::testing::Values (std::pair{0, "wobble"}, std::pair{1, "wear"}, std::pair{2, "mix"},
                                             std::pair{3, "drive"}));

// The defaults are 25, 30, 100 and 0 %: a reset to 0 would fail three of the four.
TEST_P (EditorKnobReset, DoubleClickAndAltClickReturnToTheParametersDefault)
{
    auto& knob = *parts.knobs[GetParam().first];
    auto& parameter = *processor.apvts.getParameter (GetParam().second);
    const auto centre = knob.getLocalBounds().getCentre().toFloat();

    parameter.setValueNotifyingHost (0.63f);
    ASSERT_NEAR (parameter.getValue(), 0.63f, 1.0e-3f);
    knob.mouseDoubleClick (mouseEventAt (knob, centre, {}, 2));
    EXPECT_FLOAT_EQ (parameter.getValue(), parameter.getDefaultValue());

    parameter.setValueNotifyingHost (0.41f);
    knob.mouseDown (mouseEventAt (knob, centre, juce::ModifierKeys::altModifier));
    knob.mouseUp (mouseEventAt (knob, centre, juce::ModifierKeys::altModifier));
    EXPECT_FLOAT_EQ (parameter.getValue(), parameter.getDefaultValue());
}

TEST_F (Editor, KnobsFollowHostAutomation)
{
    auto& wear = *processor.apvts.getParameter ("wear");
    wear.setValueNotifyingHost (0.8f);
    EXPECT_NEAR (parts.knobs[1]->getValue(), 80.0, 0.05);
}

struct BrokenAssets
{
    const char* name;
    VeltoEditorAssets assets;
};

const char kGarbage[] = "not a PNG and not a typeface, just bytes";

class EditorWithoutResources : public ::testing::TestWithParam<BrokenAssets>
{
};

INSTANTIATE_TEST_SUITE_P (
    Assets, EditorWithoutResources,
    ::testing::Values (BrokenAssets{"missing", {}},
                       BrokenAssets{"undecodable", {kGarbage, (int)sizeof (kGarbage), kGarbage, sizeof (kGarbage)}},
                       BrokenAssets{"noOswaldOnly",
                                    {VeltoEditorAssets::embedded().faceplate,
                                     VeltoEditorAssets::embedded().faceplateSize, nullptr, 0}}),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST_P (EditorWithoutResources, StillOpensAndDrawsItsTexts)
{
    VeltoProcessor processor;
    VeltoEditor editor (processor, GetParam().assets);
    EditorParts parts (editor);

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    ASSERT_TRUE (image.isValid());

    if (GetParam().assets.faceplate != VeltoEditorAssets::embedded().faceplate)
    {
        EXPECT_FALSE (parts.face->image.isValid());
        EXPECT_EQ (image.getPixelAt (400, 30), juce::Colour (0xff17110c));
    }

    // The product name in the logo corner, drawn in the default typeface.
    int bright = 0;
    for (int y = 365; y < 402; ++y)
        for (int x = 611; x < 694; ++x)
            bright += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (bright, 100);
}

TEST (EditorLifetime, ClosesWhileMetersTickAndWhileTheUpdatePanelIsOpen)
{
    VeltoProcessor processor;
    processor.inputLevel = 0.5f;
    processor.outputLevel = 0.7f;

    for (const auto openPanel : {false, true})
    {
        auto editor = std::make_unique<VeltoEditor> (processor);
        EditorParts parts (*editor);
        pumpMessagesUntil ([&parts] { return parts.meters[0]->getLevel() > 0.1f; });

        if (openPanel)
        {
            parts.pill->release.id = "velto";
            parts.pill->release.name = "Velto";
            parts.pill->release.version = "9.0.0";
            parts.pill->release.url = "https://brindle-audio.com/velto.dmg";
            const auto childrenBefore = editor->getNumChildComponents();
            parts.pill->showDetails();
            EXPECT_EQ (editor->getNumChildComponents(), childrenBefore + 1) << "the details panel covers the editor";
        }

        editor.reset();
        pumpMessagesUntil ([] { return false; }, 100);
    }
}

TEST (EditorLifetime, OpensAndClosesRepeatedlyWhileAudioRuns)
{
    VeltoProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running{true};

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            juce::Random noise (7);
            while (running)
            {
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (channel, i, 0.5f * (noise.nextFloat() - 0.5f));
                processor.processBlock (buffer, midi);
            }
        });

    for (int round = 0; round < 12; ++round)
    {
        auto editor = std::make_unique<VeltoEditor> (processor);
        editor->setSize (round % 2 == 0 ? 750 : 1125, round % 2 == 0 ? 480 : 720);
        pumpMessagesUntil ([] { return false; }, 40);
    }

    running = false;
    audio.join();
    EXPECT_GT (processor.inputLevel.load(), 0.0f);
}
} // namespace

/*
 * Tests the shared editor frame through a subclass that exposes its protected layout members and
 * counts timer ticks. It covers scaling against a 750x480 design size, the ink fill beyond the
 * largest scale, layout when no design width is set, placement of the update pill and the
 * message-thread timer. Each test builds a processor and a frame, and calls setSize to trigger
 * layout.
 */
#include "EditorTestSupport.h"

#include "kit/BxEditorBase.h"
#include "shell/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Supplies only the plate colours and the wood cheeks flag; the tests use nothing else from the
// finish.
Bx::Finish plainFinish (bool woodCheeks)
{
    Bx::Finish finish;
    finish.plateTop = juce::Colour (0xff303030);
    finish.plateBottom = juce::Colour (0xff202020);
    finish.woodCheeks = woodCheeks;
    return finish;
}

// The frame with its product-facing members opened up for inspection.
class TestFrame : public BxEditorBase
{
public:
    // The design size is set after the base constructor, so the layout sees it only from the next
    // setSize on.
    TestFrame (juce::AudioProcessor& audioProcessor, int width, int height, bool woodCheeks = false)
        : BxEditorBase (audioProcessor, "Test", "FRAME", plainFinish (woodCheeks), {"velto", "1.0.0"})
    {
        baseWidth = width;
        baseHeight = height;
    }

    using BxEditorBase::baseHeight;
    using BxEditorBase::baseWidth;
    using BxEditorBase::minScale;
    using BxEditorBase::rack;
    using BxEditorBase::scale;
    using BxEditorBase::updatePill;

    int ticks = 0;

private:
    // Counts calls so the timer test can wait for three ticks.
    void tick() override { ++ticks; }
};

brupdate::Release releaseOffering (const juce::String& version, const juce::String& url)
{
    brupdate::Release release;
    release.id = "velto";
    release.name = "Velto";
    release.version = version;
    release.url = url;
    return release;
}

// The window size requested, the frame's minimum scale, and the scale the frame must settle on.
struct ScaleCase
{
    int width;
    int height;
    float minScale;
    float expectedScale;
};

class FrameScale : public ::testing::TestWithParam<ScaleCase>
{
};

// Only the width decides, capped at 1.5 and raised to the minimum scale.
INSTANTIATE_TEST_SUITE_P (Design750x480, FrameScale,
                          ::testing::Values (ScaleCase{750, 480, 1.0f, 1.0f}, ScaleCase{1125, 720, 1.0f, 1.5f},
                                             ScaleCase{1500, 960, 1.0f, 1.5f}, ScaleCase{900, 480, 1.0f, 1.2f},
                                             ScaleCase{600, 384, 1.0f, 1.0f}, ScaleCase{600, 384, 0.5f, 0.8f},
                                             ScaleCase{300, 192, 0.5f, 0.5f}));

// Scale is width / 750, capped at 1.5 and raised to minScale: 900 gives 1.2, 600 gives 0.8 or,
// with minScale 1, 1.0, and 300 gives 0.4 raised to 0.5. Height plays no part, as 900x480 shows.
TEST_P (FrameScale, ScalesTheRackPanelAtItsDesignSize)
{
    VeltoProcessor processor;
    TestFrame frame (processor, 750, 480);
    frame.minScale = GetParam().minScale;
    frame.setSize (GetParam().width, GetParam().height);

    const auto s = GetParam().expectedScale;
    EXPECT_FLOAT_EQ (frame.scale, s);
    // The rack keeps its design bounds and is scaled by its transform, not resized.
    EXPECT_EQ (frame.rack.getBounds(), juce::Rectangle<int> (0, 0, 750, 480));
    EXPECT_EQ (frame.rack.getTransform().mat00, s);
    EXPECT_EQ (frame.rack.getTransform().mat11, s);
}

TEST (FrameScale, BeyondTheLargestScaleTheRestShowsInk)
{
    VeltoProcessor processor;
    TestFrame frame (processor, 750, 480);
    // At the 1.5 cap the rack covers 1125x720, so the three sampled points right of and below it
    // must be ink.
    frame.setSize (1500, 960);

    const auto image = frame.createComponentSnapshot (frame.getLocalBounds());

    EXPECT_EQ (image.getPixelAt (1300, 100), Bx::Palette::ink);
    EXPECT_EQ (image.getPixelAt (100, 800), Bx::Palette::ink);
    EXPECT_EQ (image.getPixelAt (1499, 959), Bx::Palette::ink);
    EXPECT_NE (image.getPixelAt (500, 300), Bx::Palette::ink);
}

TEST (FrameResized, WithoutADesignSizeLeavesTheRackAlone)
{
    VeltoProcessor processor;
    // A base width of 0 means no design size.
    TestFrame frame (processor, 0, 480);
    const auto transform = juce::AffineTransform::scale (2.0f);
    frame.rack.setBounds (5, 6, 70, 80);
    frame.rack.setTransform (transform);

    frame.setSize (900, 600);
    // Called again explicitly so the check does not depend on whether setSize lays out.
    frame.resized();

    EXPECT_EQ (frame.rack.getBounds(), juce::Rectangle<int> (5, 6, 70, 80));
    EXPECT_TRUE (frame.rack.getTransform() == transform);
    EXPECT_FLOAT_EQ (frame.scale, 1.0f);
}

struct PillCase
{
    const char* name;
    bool woodCheeks;
    brupdate::Release release;
    // Placeholder width 92: 550 + 92 = 642 and 558 + 92 = 650, the right edges for plain ears and
    // wood cheeks.
    juce::Rectangle<int> expected; // width 0: wider than the placeholder, same right edge
};

class FramePill : public ::testing::TestWithParam<PillCase>
{
};

// Rack ears: e 30, T 662, S 40, C 54, G 0, so the right edge is at 642. Wood cheeks: e 22, right edge 650.
INSTANTIATE_TEST_SUITE_P (Design750x480, FramePill,
                          ::testing::Values (PillCase{"placeholder", false, {}, {550, 20, 92, 20}},
                                             PillCase{"woodCheeks", true, {}, {558, 20, 92, 20}},
                                             PillCase{"unsafeLinkKeepsPlaceholder",
                                                      false,
                                                      releaseOffering ("12.345.6789", "http://example.com/velto.dmg"),
                                                      {550, 20, 92, 20}},
                                             PillCase{"longVersionWidens",
                                                      false,
                                                      releaseOffering ("2025.123456.7890123",
                                                                       "https://brindle-audio.com/velto.dmg"),
                                                      {642, 20, 0, 20}}),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST_P (FramePill, SitsAtTheRightOfTheTitleStripSizedForItsCaption)
{
    VeltoProcessor processor;
    TestFrame frame (processor, 750, 480, GetParam().woodCheeks);
    // ASSERT stops the test before the pill is dereferenced if it is missing.
    ASSERT_NE (frame.updatePill, nullptr);
    frame.updatePill->release = GetParam().release;

    frame.setSize (750, 480);
    const auto bounds = frame.updatePill->getBounds();
    const auto expected = GetParam().expected;

    // The pill lives inside the rack, so the rack's transform scales it too.
    EXPECT_EQ (frame.updatePill->getParentComponent(), &frame.rack);
    if (expected.getWidth() > 0)
    {
        EXPECT_EQ (bounds, expected);
    }
    else
    {
        // For a longer caption only the right edge, top and height are fixed; the width must
        // exceed the placeholder's 92.
        EXPECT_EQ (bounds.getRight(), expected.getX());
        EXPECT_GT (bounds.getWidth(), 92);
        EXPECT_EQ (bounds.getY(), expected.getY());
        EXPECT_EQ (bounds.getHeight(), expected.getHeight());
    }
}

TEST (FrameTick, RunsOnTheMessageThreadTimer)
{
    VeltoProcessor processor;
    TestFrame frame (processor, 750, 480);

    // Passes once three ticks have arrived while messages are pumped.
    EXPECT_TRUE (pumpMessagesUntil ([&frame] { return frame.ticks >= 3; }));
}
} // namespace

#include "EditorTestSupport.h"

#include "ReferenceImages.h"

#include "editor/PluginEditor.h"
#include "editor/VeltoVu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
const juce::Colour kMeterFace{0xfff2f0e3};

float levelAfterTicks (VeltoVu& meter, int ticks)
{
    for (int i = 0; i < ticks; ++i)
        meter.tick();
    return meter.getLevel();
}

struct SteadyCase
{
    const char* name;
    std::function<float()> source;
    float settledLevel;
};

class VuSteadyLevel : public ::testing::TestWithParam<SteadyCase>
{
};

// -28 dBFS sits at the left stop, the "0" mark at -4.6 dBFS, +2 dBFS at the right stop.
INSTANTIATE_TEST_SUITE_P (
    Sources, VuSteadyLevel,
    ::testing::Values (SteadyCase{"fullScale", [] { return 1.0f; }, 28.0f / 30.0f},
                       SteadyCase{"zeroMark", [] { return std::pow (10.0f, -4.6f / 20.0f); }, 0.78f},
                       SteadyCase{"sixDbOver", [] { return 2.0f; }, 1.0f},
                       SteadyCase{"huge", [] { return 1.0e30f; }, 1.0f},
                       SteadyCase{"belowScale", [] { return 0.001f; }, 0.0f},
                       SteadyCase{"silence", [] { return 0.0f; }, 0.0f},
                       SteadyCase{"negative", [] { return -0.5f; }, 0.0f},
                       SteadyCase{"notANumber", [] { return std::numeric_limits<float>::quiet_NaN(); }, 0.0f},
                       SteadyCase{"noSource", nullptr, 0.0f}),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST_P (VuSteadyLevel, SettlesOnTheScalePositionOfItsSource)
{
    VeltoVu meter (GetParam().source);
    EXPECT_NEAR (levelAfterTicks (meter, 80), GetParam().settledLevel, 1.0e-4f);
    EXPECT_LE (meter.getLevel(), 1.0f);
    EXPECT_GE (meter.getLevel(), 0.0f);
}

TEST (VuBallistics, RisesTowardsFullScaleFromBelowWithoutOvershoot)
{
    VeltoVu meter ([] { return 1.0f; });
    const auto target = 28.0f / 30.0f;
    auto previous = meter.getLevel();

    for (int tick = 0; tick < 60; ++tick)
    {
        const auto level = levelAfterTicks (meter, 1);
        EXPECT_GE (level, previous);
        EXPECT_LE (level, target);
        if (tick < 12)
        {
            EXPECT_LT (level, target);
        }
        previous = level;
    }

    // 99 % of the step within eight ticks.
    VeltoVu fresh ([] { return 1.0f; });
    EXPECT_GT (levelAfterTicks (fresh, 8), 0.99f * target);
}

TEST (VuBallistics, FallsBackByAFactorOfPointEightTwoPerTick)
{
    auto reading = 1.0f;
    VeltoVu meter ([&reading] { return reading; });
    levelAfterTicks (meter, 40);

    reading = 0.0f;
    for (int tick = 0; tick < 20; ++tick)
    {
        const auto before = meter.getLevel();
        EXPECT_NEAR (levelAfterTicks (meter, 1), 0.82f * before, 1.0e-6f);
    }
}

TEST (VuBallistics, OverloadPinsTheNeedleAtTheRightStop)
{
    VeltoVu meter ([] { return 2.0f; });
    for (int tick = 0; tick < 60; ++tick)
        EXPECT_LE (levelAfterTicks (meter, 1), 1.0f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 1.0f);
}

// Pixels in the area that differ clearly from the meter face.
int markedPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (std::abs (pixel.getBrightness() - kMeterFace.getBrightness()) > 0.1f)
                ++count;
        }
    return count;
}

juce::Image renderMeter (const juce::String& label)
{
    VeltoVu meter ({});
    meter.setSize (115, 86);
    meter.setLabel (label);
    juce::Image image (juce::Image::ARGB, 115, 86, true);
    juce::Graphics g (image);
    meter.paintEntireComponent (g, false);
    return image;
}

TEST (VuPainting, AnEmptyLabelDrawsNeitherLabelNorDividerButKeepsTheCaption)
{
    // At 115 × 86: caption box x 16…55, label box x 62…101, divider at x 57.5, all from y 57 to 74.
    const juce::Rectangle<int> caption{17, 58, 38, 15};
    const juce::Rectangle<int> labelBox{63, 58, 38, 15};
    const juce::Rectangle<int> divider{57, 60, 1, 10};

    const auto labelled = renderMeter ("IN");
    const auto unlabelled = renderMeter ({});

    EXPECT_GT (markedPixels (labelled, caption), 10);
    EXPECT_GT (markedPixels (labelled, labelBox), 10);
    EXPECT_EQ (markedPixels (labelled, divider), divider.getHeight());

    EXPECT_GT (markedPixels (unlabelled, caption), 10);
    EXPECT_EQ (markedPixels (unlabelled, labelBox), 0);
    EXPECT_EQ (markedPixels (unlabelled, divider), 0);
}

// The scale swings 30 degrees either side of up around (57.5, 93.4) at 115 × 86: radius 63.3,
// red zone at 71.9, numbers at 80.5, needle 69.3 long.
juce::Point<int> onScale (float radius, float t)
{
    const auto phi = juce::degreesToRadians (30.0f * (2.0f * t - 1.0f));
    return juce::Point<float> (57.5f + radius * std::sin (phi), 93.4f - radius * std::cos (phi)).toInt();
}

juce::Image render (VeltoVu& meter, float scale = 1.0f)
{
    return meter.createComponentSnapshot (meter.getLocalBounds(), true, scale);
}

// A source whose level puts the target at scale position t, with blocks arriving.
struct SteadySource
{
    explicit SteadySource (float t) : reading (std::pow (10.0f, (30.0f * t - 28.0f) / 20.0f)) {}

    std::function<float()> level() { return [this] { return reading; }; }
    std::function<std::uint32_t()> blocks() { return [this] { return ++count; }; }

    float reading;
    std::uint32_t count = 0;
};

TEST (VuPainting, TheNeedleSwingsFromTheLeftStopToTheRightStop)
{
    auto reading = 0.0f;
    VeltoVu meter ([&reading] { return reading; });
    meter.setSize (115, 86);

    // At rest the needle lies on the scale's left stop, inside the face.
    const auto left = onScale (55.0f, 0.0f);
    const auto right = onScale (55.0f, 1.0f);
    ASSERT_TRUE (meter.getLocalBounds().reduced (3).contains (left));

    const auto atRest = render (meter);
    EXPECT_LT (atRest.getPixelAt (left.x, left.y).getBrightness(), 0.3f);
    EXPECT_GT (atRest.getPixelAt (right.x, right.y).getBrightness(), 0.8f);

    reading = 2.0f;
    levelAfterTicks (meter, 60);
    const auto pinned = render (meter);
    EXPECT_GT (pinned.getPixelAt (left.x, left.y).getBrightness(), 0.8f);
    EXPECT_LT (pinned.getPixelAt (right.x, right.y).getBrightness(), 0.3f);
}

bool isRed (juce::Colour c)
{
    return c.getRed() > 150 && c.getGreen() < 90 && c.getBlue() < 90;
}

TEST (VuPainting, TheWholeScaleWithItsRedZoneAndNumbersSitsOnTheFace)
{
    VeltoVu meter ({});
    meter.setSize (115, 86);
    const auto image = render (meter);

    // The red arc (radius 71.9, 13.2 degrees, 3.87 thick) and the two red ticks, unclipped.
    int red = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            red += isRed (image.getPixelAt (x, y)) ? 1 : 0;
    const auto arcArea = 71.9f * juce::degreesToRadians (13.2f) * 3.87f;
    EXPECT_GT ((float)red, 0.9f * arcArea);

    // Both end ticks and the end numbers' centres lie inside the rim.
    const auto inside = meter.getLocalBounds().reduced (4);
    for (const auto t : {0.0f, 1.0f})
    {
        EXPECT_TRUE (inside.contains (onScale (63.3f, t)));
        EXPECT_TRUE (inside.contains (onScale (71.0f, t)));
        EXPECT_TRUE (inside.contains (onScale (80.5f + 6.0f, t)));
    }

    // Print where "-20" and "+3" stand.
    EXPECT_GT (markedPixels (image, juce::Rectangle<int> (11, 16, 14, 14)), 10);
    EXPECT_GT (markedPixels (image, juce::Rectangle<int> (91, 16, 14, 14)), 10);
}

int pixelsOfColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            count += std::abs (p.getRed() - colour.getRed()) < 12 && std::abs (p.getGreen() - colour.getGreen()) < 12 &&
                             std::abs (p.getBlue() - colour.getBlue()) < 12
                         ? 1
                         : 0;
        }
    return count;
}

// With the needle across the caption or the label, not one printed pixel is lost: the caption
// is drawn over the needle.
TEST (VuPainting, TheCaptionAndLabelLieOverTheNeedle)
{
    const juce::Rectangle<int> captionBox{16, 57, 40, 17};
    const juce::Rectangle<int> labelBox{62, 57, 40, 17};
    const juce::Colour captionInk{0xff6a6358}, labelInk{0xff8a8172};

    const auto printAt = [] (float t)
    {
        SteadySource steady (t);
        VeltoVu meter (steady.level(), steady.blocks());
        meter.setSize (115, 86);
        meter.setLabel ("IN");
        levelAfterTicks (meter, 80);
        return render (meter);
    };

    const auto clear = printAt (0.5f); // straight up, along the divider
    const auto acrossCaption = printAt (0.23f);
    const auto acrossLabel = printAt (0.79f);

    EXPECT_GE (pixelsOfColour (acrossCaption, captionBox, captionInk), pixelsOfColour (clear, captionBox, captionInk) - 1);
    EXPECT_GE (pixelsOfColour (acrossLabel, labelBox, labelInk), pixelsOfColour (clear, labelBox, labelInk) - 1);
    EXPECT_GT (pixelsOfColour (clear, captionBox, captionInk), 10);
}

struct PictureCase
{
    const char* name;
    float t;
    float scale;
};

class VuPicture : public ::testing::TestWithParam<PictureCase>
{
};

INSTANTIATE_TEST_SUITE_P (Needles, VuPicture,
                          ::testing::Values (PictureCase{"vu-rest", 0.0f, 1.0f}, PictureCase{"vu-rest@2x", 0.0f, 2.0f},
                                             PictureCase{"vu-zero-mark", 0.78f, 1.0f},
                                             PictureCase{"vu-zero-mark@2x", 0.78f, 2.0f}),
                          [] (const auto& caseInfo)
                          { return juce::String (caseInfo.param.name).replace ("-", "_").replace ("@", "_at").toStdString(); });

TEST_P (VuPicture, MatchesItsReference)
{
    SteadySource steady (GetParam().t);
    VeltoVu meter (GetParam().t > 0.0f ? steady.level() : std::function<float()>{}, steady.blocks());
    meter.setSize (115, 86);
    meter.setLabel ("OUT");
    meter.setFont (juce::Font (juce::FontOptions (juce::Typeface::createSystemTypefaceFor (
        VeltoEditorAssets::embedded().font, VeltoEditorAssets::embedded().fontSize))));
    levelAfterTicks (meter, 80);

    EXPECT_TRUE (matchesReference (render (meter, GetParam().scale), juce::File (VELTO_EDITOR_REFERENCES),
                                   GetParam().name));
}

// Takes note of the areas a component asks to have repainted, in place of a window.
struct RepaintLog : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        everything = true;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}

    juce::RectangleList<int> areas;
    bool everything = false;
};

juce::Image paintedNow (VeltoVu& meter, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (115 * scale), juce::roundToInt (86 * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    meter.paint (g);
    return image;
}

struct SwingCase
{
    const char* name;
    float from, to;
    float scale;
};

class VuRepaint : public ::testing::TestWithParam<SwingCase>
{
};

INSTANTIATE_TEST_SUITE_P (Swings, VuRepaint,
                          ::testing::Values (SwingCase{"risesFromRest", 0.0f, 0.8f, 1.0f},
                                             SwingCase{"fallsToRest", 0.95f, 0.0f, 1.0f},
                                             SwingCase{"nudgesAroundZero", 0.76f, 0.8f, 1.0f},
                                             SwingCase{"crossesTheMiddle", 0.3f, 0.7f, 1.0f},
                                             SwingCase{"risesAtTwice", 0.1f, 0.9f, 2.0f},
                                             SwingCase{"fallsAtOneAndAHalf", 0.9f, 0.2f, 1.5f}),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

// A window repaints only what the meter asks for. Tick by tick, the picture patched in those
// areas alone must equal a whole new picture: no trace of the old needle, none of the new missing.
TEST_P (VuRepaint, TheAreasItAsksForHoldEveryChangedPixel)
{
    const auto scale = GetParam().scale;
    SteadySource steady (GetParam().from);
    VeltoVu meter (steady.level(), steady.blocks());
    meter.setSize (115, 86);
    meter.setLabel ("IN");
    meter.setVisible (true);
    levelAfterTicks (meter, 80);

    auto* log = new RepaintLog;
    meter.setCachedComponentImage (log);
    log->everything = false;
    auto onScreen = paintedNow (meter, scale);

    steady.reading = SteadySource (GetParam().to).reading;
    int ticksThatRepainted = 0;
    for (int tick = 0; tick < 40; ++tick)
    {
        log->areas.clear();
        meter.tick();
        ASSERT_FALSE (log->everything);
        ticksThatRepainted += log->areas.isEmpty() ? 0 : 1;

        const auto fresh = paintedNow (meter, scale);
        // As a window does: the area is cleared and painted anew.
        for (const auto& area : log->areas)
        {
            const auto pixels = (area.toFloat() * scale).getSmallestIntegerContainer();
            onScreen.clear (pixels);
            juce::Graphics g (onScreen);
            g.reduceClipRegion (pixels);
            g.drawImageAt (fresh, 0, 0);
        }

        for (int y = 0; y < fresh.getHeight(); ++y)
            for (int x = 0; x < fresh.getWidth(); ++x)
                ASSERT_EQ (onScreen.getPixelAt (x, y).getARGB(), fresh.getPixelAt (x, y).getARGB())
                    << "tick " << tick << " at " << x << ", " << y;
    }
    EXPECT_GT (ticksThatRepainted, 5);
    meter.setCachedComponentImage (nullptr);
}

// A needle at rest, or held by a steady level, costs the window nothing.
TEST (VuRepaint, ASteadyNeedleAsksForNoRepaint)
{
    for (const auto t : {0.0f, 0.78f, 1.0f})
    {
        SteadySource steady (t);
        VeltoVu meter (t > 0.0f ? steady.level() : std::function<float()>{}, steady.blocks());
        meter.setSize (115, 86);
        meter.setVisible (true);
        levelAfterTicks (meter, 80);

        auto* log = new RepaintLog;
        meter.setCachedComponentImage (log);
        log->everything = false;
        levelAfterTicks (meter, 30);
        EXPECT_TRUE (log->areas.isEmpty()) << "at " << t;
        EXPECT_FALSE (log->everything) << "at " << t;
        meter.setCachedComponentImage (nullptr);
    }
}

TEST (VuRest, TheNeedleFallsBackOnceBlocksStopArriving)
{
    std::uint32_t blocks = 0;
    VeltoVu meter ([] { return 1.0f; }, [&blocks] { return blocks; });

    // Blocks arrive on every tick: the needle reads the level.
    for (int tick = 0; tick < 40; ++tick)
    {
        ++blocks;
        meter.tick();
    }
    const auto playing = meter.getLevel();
    EXPECT_NEAR (playing, 28.0f / 30.0f, 1.0e-3f);

    // A gap shorter than the wait holds the needle; a longer one returns it to rest.
    levelAfterTicks (meter, VeltoVu::idleTicksBeforeRest - 1);
    EXPECT_NEAR (meter.getLevel(), playing, 1.0e-3f);
    EXPECT_LT (levelAfterTicks (meter, 40), 0.01f);

    // Audio resumes: so does the meter.
    for (int tick = 0; tick < 10; ++tick)
    {
        ++blocks;
        meter.tick();
    }
    EXPECT_GT (meter.getLevel(), 0.9f);
}
} // namespace

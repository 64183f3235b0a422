#include "KitRender.h"

#include <gtest/gtest.h>
#include <kit/Paint.h>

namespace
{
constexpr float kZoom = 40.0f;

// A one-pixel screw blown up so that its strokes can be measured in whole pixels.
juce::Image zoomedScrew (float radius)
{
    return kittest::render (
        120, 120,
        [radius] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (kZoom));
            Paint::phillips (g, {1.5f, 1.5f}, radius, 0.0f);
        },
        juce::Colours::white);
}

bool isDark (const juce::Image& image, juce::Point<int> p)
{
    return kittest::luma (image.getPixelAt (p.x, p.y)) < 150.0f;
}

// Length of the dark stretch through `middle`, measured along `step` both ways.
int darkRunThrough (const juce::Image& image, juce::Point<int> middle, juce::Point<int> step)
{
    int run = isDark (image, middle) ? 1 : 0;

    const auto inside = [&] (juce::Point<int> p) { return image.getBounds().contains (p) && isDark (image, p); };

    for (const auto direction : {step, -step})
        for (auto p = middle + direction; run > 0 && inside (p); p += direction)
            ++run;

    return run;
}

TEST (PaintPhillips, TinyScrewsKeepAVisibleRimAndSlots)
{
    const auto screw = zoomedScrew (1.0f);
    const auto centre = juce::roundToInt (1.5f * kZoom);

    // Straight up from the centre, beyond the end of the slot: only the rim is dark. It is 0.6
    // wide, not 0.12 of the radius.
    EXPECT_NEAR (darkRunThrough (screw, {centre, centre - juce::roundToInt (kZoom)}, {0, 1}), 0.6f * kZoom, 2.0f);

    // Across the upper arm of the cross, clear of the other arm and of the highlights: 0.8 wide,
    // not 0.22 of the radius.
    EXPECT_NEAR (darkRunThrough (screw, {centre, centre - juce::roundToInt (0.5f * kZoom)}, {1, 0}), 0.8f * kZoom,
                 2.0f);
}

Bx::Finish earFinish()
{
    Bx::Finish finish;
    finish.ear = juce::Colour (0xff808080);
    finish.earText = juce::Colour (0xffffffff);
    return finish;
}

juce::Image ear (bool leftSide, const juce::String& label = {})
{
    return kittest::render (30, 300,
                            [leftSide, label] (juce::Graphics& g) {
                                Paint::rackEar (g, {0.0f, 0.0f, 30.0f, 300.0f}, earFinish(), leftSide, label, true);
                            });
}

// Mean brightness of a column over the plain stretch of metal between the slots.
float columnLuma (const juce::Image& image, int x)
{
    float sum = 0.0f;

    for (int y = 100; y < 200; ++y)
        sum += kittest::luma (image.getPixelAt (x, y));

    return sum / 100.0f;
}

// Top edge of the screw head in the upper slot, down the ear's centre line: the head stands out
// light against the black slot.
int screwTopRow (const juce::Image& image)
{
    for (int y = 14; y < 50; ++y)
        if (kittest::luma (image.getPixelAt (15, y)) > 60.0f)
            return y;

    return -1;
}

TEST (PaintRackEar, LeftAndRightEarsAreShadedAsMirrorImages)
{
    const auto left = ear (true);
    const auto right = ear (false);

    // Lit outer edge, dark 2-pixel inner edge against the panel.
    EXPECT_GT (columnLuma (left, 1), columnLuma (left, 26));
    EXPECT_GT (columnLuma (right, 28), columnLuma (right, 3));
    EXPECT_LT (columnLuma (left, 28), columnLuma (left, 27) - 20.0f);
    EXPECT_LT (columnLuma (right, 1), columnLuma (right, 2) - 20.0f);
    EXPECT_GT (columnLuma (left, 0), columnLuma (left, 1));
    EXPECT_GT (columnLuma (right, 29), columnLuma (right, 28));

    // The screws sit 2 above the slot centre on the left and 2 below on the right.
    EXPECT_EQ (screwTopRow (right) - screwTopRow (left), 4);
}

TEST (PaintRackEar, LabelRunsAlongTheEarBetweenTheSlots)
{
    for (const auto leftSide : {true, false})
    {
        const auto labelled = ear (leftSide, "BRINDLEWORKS");
        const auto ink = kittest::differenceBounds (ear (leftSide), labelled, 8);

        ASSERT_FALSE (ink.isEmpty());
        EXPECT_GT (ink.getHeight(), 3 * ink.getWidth()) << "leftSide " << leftSide;
        EXPECT_GT (ink.getY(), 14 + 22) << "leftSide " << leftSide;
        EXPECT_LT (ink.getBottom(), 300 - 14 - 22) << "leftSide " << leftSide;
    }

    // A label that does not fit between the slots is left out rather than drawn over them.
    const auto shortEar = [] (const juce::String& label)
    {
        return kittest::render (30, 70,
                                [label] (juce::Graphics& g) {
                                    Paint::rackEar (g, {0.0f, 0.0f, 30.0f, 70.0f}, earFinish(), true, label, true);
                                });
    };
    EXPECT_TRUE (kittest::identical (shortEar ("BRINDLEWORKS"), shortEar ({})));
}

TEST (PaintWoodCheek, OnlyTheLeftCheekRoundsItsOuterCorners)
{
    const auto cheek = [] (bool leftSide)
    {
        return kittest::render (22, 200,
                                [leftSide] (juce::Graphics& g) {
                                    Paint::woodCheek (g, {0.0f, 0.0f, 22.0f, 200.0f}, leftSide);
                                });
    };

    const auto left = cheek (true);
    const auto right = cheek (false);

    EXPECT_LT (left.getPixelAt (0, 0).getAlpha(), 128);
    EXPECT_LT (left.getPixelAt (0, 199).getAlpha(), 128);
    EXPECT_GT (left.getPixelAt (21, 0).getAlpha(), 250);

    for (const auto corner : {juce::Point<int> (0, 0), {21, 0}, {0, 199}, {21, 199}})
        EXPECT_GT (right.getPixelAt (corner.x, corner.y).getAlpha(), 250);

    // The light falls on the outer edge of each cheek.
    EXPECT_GT (columnLuma (left, 2), columnLuma (left, 19));
    EXPECT_GT (columnLuma (right, 19), columnLuma (right, 2));
}
} // namespace

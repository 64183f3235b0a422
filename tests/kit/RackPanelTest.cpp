#include "KitFinishes.h"
#include "KitRender.h"

#include <gtest/gtest.h>
#include <kit/Paint.h>
#include <kit/RackPanel.h>

namespace
{
constexpr int kWidth = 750;
constexpr int kHeight = 480;

juce::Image paintPanel (RackPanel& panel, float scale = 1.0f)
{
    return kittest::render (juce::roundToInt (scale * (float)panel.getWidth()),
                            juce::roundToInt (scale * (float)panel.getHeight()),
                            [&] (juce::Graphics& g)
                            {
                                g.addTransform (juce::AffineTransform::scale (scale));
                                panel.paint (g);
                            });
}

juce::Image paintPanel (const juce::String& title, const Bx::Finish& finish, const juce::String& subtitle = {},
                        const juce::String& version = "1.0.0")
{
    RackPanel panel (title, subtitle, finish, version);
    panel.setSize (kWidth, kHeight);
    return paintPanel (panel);
}

TEST (RackPanel, LetterSpacedTitlesAreClosedUp)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };

    const Case cases[] = {
        {"C A S S E T T E", "CASSETTE"},
        {"V E L TO", "VELTO"},
        {"A B C", "A B C"},
        {"CASSETTE EMULATOR", "CASSETTE EMULATOR"},
        {"V  E  L  T  O", "VELTO"},
        {"AB CD E F", "AB CD E F"},
        {"Velto", "Velto"},
        {"", ""},
    };

    for (const auto& c : cases)
    {
        RackPanel panel (c.input, c.input, kittest::veltoFinish(), "1.0.0");
        EXPECT_EQ (panel.title, c.expected) << c.input;
        EXPECT_EQ (panel.subtitle, c.expected) << c.input;
    }
}

TEST (RackPanel, EarsCarryTheBrandAndTheVersionLine)
{
    const auto finish = kittest::veltoFinish();
    // The product's own version, whatever the kit was built into.
    const auto face = paintPanel ("Velto", finish, "CASSETTE EMULATOR", "2.3.4");

    const auto earOnly = [&] (float x, bool leftSide, const juce::String& label)
    {
        return kittest::render (
            kWidth, kHeight,
            [&] (juce::Graphics& g)
            {
                g.fillAll (juce::Colour (0xff0a0a0b));
                Paint::rackEar (g, {x, 0.0f, 30.0f, (float)kHeight}, finish, leftSide, label, leftSide);
            });
    };

    const juce::Rectangle<int> left (0, 0, 30, kHeight), right (kWidth - 30, 0, 30, kHeight);
    EXPECT_TRUE (
        kittest::identical (kittest::crop (face, left), kittest::crop (earOnly (0.0f, true, "BRINDLEWORKS"), left)));
    EXPECT_TRUE (kittest::identical (kittest::crop (face, right),
                                     kittest::crop (earOnly (kWidth - 30.0f, false, "VELTO   v2.3.4"), right)));
}

TEST (RackPanel, TitleStripFollowsTheSideWidth)
{
    struct Case
    {
        bool woodCheeks;
        int titleX;     // where the title box starts
        int titleLimit; // right end of the widest title box
    };

    for (const auto& c : {Case{false, 44, 44 + 598}, Case{true, 36, 36 + 614}})
    {
        auto finish = kittest::flatFinish (juce::Colour (0xff1d1614));
        finish.woodCheeks = c.woodCheeks;

        // The right ear engraves the title too; look only left of it.
        const juce::Rectangle<int> plate (0, 0, kWidth - c.titleX + 14, kHeight);
        const auto untitled = paintPanel ({}, finish);
        const auto titleInk = [&] (const juce::String& title)
        {
            const auto titled = paintPanel (title, finish);
            return kittest::differenceBounds (kittest::crop (untitled, plate), kittest::crop (titled, plate));
        };

        const auto title = titleInk ("Velto");
        EXPECT_GE (title.getX(), c.titleX) << "cheeks " << c.woodCheeks;
        EXPECT_LE (title.getX(), c.titleX + 3) << "cheeks " << c.woodCheeks;
        EXPECT_GE (title.getY(), 10) << "cheeks " << c.woodCheeks;

        // Narrow letters, so that dropping the glyph that does not fit loses only a few pixels.
        const auto longTitle = titleInk (juce::String::repeatedString ("I", 120));
        EXPECT_LE (longTitle.getRight(), c.titleLimit) << "cheeks " << c.woodCheeks;
        EXPECT_GE (longTitle.getRight(), c.titleLimit - 12) << "cheeks " << c.woodCheeks;

        // The cut line under the strip runs from the title's left edge to the mirror point.
        const auto cutDepth = [&] (int x)
        { return kittest::luma (untitled.getPixelAt (x, 52)) - kittest::luma (untitled.getPixelAt (x, 53)); };
        EXPECT_GT (cutDepth (c.titleX), 5.0f) << "cheeks " << c.woodCheeks;
        EXPECT_GT (cutDepth (kWidth - c.titleX - 1), 5.0f) << "cheeks " << c.woodCheeks;
        EXPECT_LT (std::abs (cutDepth (c.titleX - 1)), 2.0f) << "cheeks " << c.woodCheeks;
        EXPECT_LT (std::abs (cutDepth (kWidth - c.titleX)), 2.0f) << "cheeks " << c.woodCheeks;
    }
}

TEST (RackPanel, LightAndDarkPlatesGetOppositeTreatment)
{
    struct Case
    {
        juce::Colour plate;
        bool light;
        float titleShadowAlpha;
        float sheenAlpha;
    };

    // Mid-grey counts as light (brightness 0.63) and leaves room to measure both ways.
    for (const auto& c : {Case{juce::Colour (0xffa0a0a0), true, 0x80 / 255.0f, 0x2e / 255.0f},
                          Case{juce::Colour (0xff1d1614), false, 0x99 / 255.0f, 0x0d / 255.0f}})
    {
        auto finish = kittest::flatFinish (c.plate);
        finish.title = juce::Colours::transparentBlack; // leaves only the title's shadow
        const auto untitled = paintPanel ({}, finish);
        const auto titled = paintPanel ("VELTO", finish);

        // The strongest change the title shadow makes, as an alpha of white (light) or black (dark).
        float strongest = 0.0f;
        bool anyWrongWay = false;

        for (int y = 0; y < 60; ++y)
            for (int x = 30; x < 300; ++x)
            {
                const auto before = (float)untitled.getPixelAt (x, y).getGreen();
                const auto after = (float)titled.getPixelAt (x, y).getGreen();
                anyWrongWay = anyWrongWay || (c.light ? after < before - 1.0f : after > before + 1.0f);
                const auto change = c.light ? (after - before) / (255.0f - before) : (before - after) / before;
                strongest = juce::jmax (strongest, change);
            }

        EXPECT_FALSE (anyWrongWay) << "light " << c.light;
        EXPECT_NEAR (strongest, c.titleShadowAlpha, 0.03f) << "light " << c.light;

        // Sheen at the top of the plate, clear of the highlight line and the title; it fades out
        // linearly over the top 40 % of the plate.
        const auto plateGreen = (float)c.plate.getGreen();
        const auto sheenAtRow3 = c.sheenAlpha * (1.0f - 3.5f / (0.4f * kHeight));
        EXPECT_NEAR ((float)untitled.getPixelAt (700, 3).getGreen(), plateGreen + (255.0f - plateGreen) * sheenAtRow3,
                     2.5f)
            << "light " << c.light;
    }
}

TEST (RackPanel, FaceIsRenderedOncePerSizeAndDisplayScale)
{
    // Everything left of the right ear, which engraves the title given at construction.
    const auto leftOfRightEar = [] (const juce::Image& face)
    { return kittest::crop (face, face.getBounds().withTrimmedRight (60)); };

    const auto freshPanel = [&] (const juce::String& title, int width, float scale)
    {
        RackPanel panel (title, {}, kittest::veltoFinish(), "1.0.0");
        panel.setSize (width, kHeight);
        return leftOfRightEar (paintPanel (panel, scale));
    };

    RackPanel panel ("Velto", {}, kittest::veltoFinish(), "1.0.0");
    panel.setSize (kWidth, kHeight);
    const auto first = paintPanel (panel);

    // Same size and scale: the cached face is shown, so a new title does not appear yet.
    panel.title = "Second";
    EXPECT_TRUE (kittest::identical (paintPanel (panel), first));

    // Another display scale: rendered afresh at that pixel density.
    EXPECT_TRUE (kittest::identical (leftOfRightEar (paintPanel (panel, 2.0f)), freshPanel ("Second", kWidth, 2.0f)));

    // Another size.
    panel.title = "Third";
    panel.setSize (700, kHeight);
    EXPECT_TRUE (kittest::identical (leftOfRightEar (paintPanel (panel, 2.0f)), freshPanel ("Third", 700, 2.0f)));
}

TEST (RackPanel, SectionLabelsUseTheFinishesLabelColours)
{
    struct Case
    {
        const char* name;
        bool raised;
        juce::Colour wellText;
        juce::Colour expected;
    };

    const Case cases[] = {
        {"well without its own colour uses textDim", false, juce::Colour (0x00ffffff), juce::Colour (0xffff0000)},
        {"well with its own colour", false, juce::Colour (0xff00ff00), juce::Colour (0xff00ff00)},
        {"raised module", true, juce::Colour (0xff00ff00), juce::Colour (0xff0000ff)},
    };

    for (const auto& c : cases)
    {
        auto finish = kittest::flatFinish (juce::Colour (0xff1d1614));
        finish.textDim = juce::Colour (0xffff0000);
        finish.wellText = c.wellText;
        finish.moduleText = juce::Colour (0xff0000ff);
        finish.raisedModules = c.raised;

        RackPanel panel ("Velto", {}, finish, "1.0.0");
        panel.setSize (kWidth, kHeight);
        panel.sections.add ({{100, 100, 200, 80}, "Tape", false});
        const auto face = paintPanel (panel);

        // Label pixels where the expected primary clearly outweighs the other two channels.
        int matching = 0;

        for (int y = 104; y < 118; ++y)
            for (int x = 108; x < 160; ++x)
            {
                const auto p = face.getPixelAt (x, y);
                const int channels[] = {p.getRed(), p.getGreen(), p.getBlue()};
                const auto primary = c.expected.getRed() == 255 ? 0 : c.expected.getGreen() == 255 ? 1 : 2;
                const auto others = juce::jmax (channels[(primary + 1) % 3], channels[(primary + 2) % 3]);
                matching += channels[primary] - others > 80 ? 1 : 0;
            }

        EXPECT_GT (matching, 10) << c.name;
    }
}
} // namespace

#include "KitRender.h"

#include <gtest/gtest.h>
#include <kit/Paint.h>

namespace
{
juce::String fromCodePoints (std::initializer_list<juce::juce_wchar> codePoints)
{
    juce::String text;

    for (const auto c : codePoints)
        text += juce::String::charToString (c);

    return text;
}

struct RepairCase
{
    const char* name;
    juce::String input;
    juce::String expected;
};

TEST (PaintUtf8, RepairsLatin1MisreadsAndLeavesEverythingElseAlone)
{
    const RepairCase cases[] = {
        {"e acute read as two Latin-1 characters", fromCodePoints ({0xc3, 0xa9}), fromCodePoints ({0xe9})},
        {"middle dot inside a word", fromCodePoints ({'A', 0xc2, 0xb7, 'B'}), fromCodePoints ({'A', 0xb7, 'B'})},
        {"lone e acute is not UTF-8", fromCodePoints ({0xe9}), fromCodePoints ({0xe9})},
        {"plain ASCII", "VELTO 1.0", "VELTO 1.0"},
        {"empty", {}, {}},
        {"character above U+00FF", fromCodePoints ({0xc3, 0xa9, 0x20ac}), fromCodePoints ({0xc3, 0xa9, 0x20ac})},
        {"lead byte followed by a letter, as in S\xc3\x83O", fromCodePoints ({'S', 0xc3, 'O'}),
         fromCodePoints ({'S', 0xc3, 'O'})},
        {"sequence cut short at the end", fromCodePoints ({'x', 0xe2, 0x82}), fromCodePoints ({'x', 0xe2, 0x82})},
        {"overlong form", fromCodePoints ({0xc0, 0xaf}), fromCodePoints ({0xc0, 0xaf})},
        {"three-byte euro sign", fromCodePoints ({0xe2, 0x82, 0xac}), fromCodePoints ({0x20ac})},
    };

    for (const auto& c : cases)
        EXPECT_EQ (Paint::utf8 (c.input), c.expected) << c.name;
}

// Alpha-weighted mean row of everything drawn.
float inkCentreRow (const juce::Image& image)
{
    float rows = 0.0f, weight = 0.0f;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto alpha = (float)image.getPixelAt (x, y).getAlpha();
            rows += alpha * (float)y;
            weight += alpha;
        }

    return rows / weight;
}

TEST (PaintEngrave, EmbossSitsJustBelowTheFace)
{
    struct Case
    {
        bool onLight;
        juce::Colour emboss;
        float drop;
    };

    // Blown up, because the software renderer places glyphs on whole device pixels.
    constexpr float zoom = 10.0f;
    const auto font = Fonts::engraved (20.0f);
    const juce::Rectangle<float> area (10.0f, 10.0f, 100.0f, 30.0f);

    const auto zoomed = [&] (auto&& draw)
    {
        return kittest::render (1200, 500,
                                [&] (juce::Graphics& g)
                                {
                                    g.addTransform (juce::AffineTransform::scale (zoom));
                                    draw (g);
                                });
    };

    const Case cases[] = {{true, juce::Colour (0x8cffffff), 0.8f}, {false, juce::Colour (0xa6000000), 0.9f}};

    for (const auto& c : cases)
    {
        // A transparent face leaves the emboss on its own.
        const auto emboss = zoomed (
            [&] (juce::Graphics& g)
            {
                Paint::engrave (g, "VELTO", area, juce::Colours::transparentBlack, font,
                                juce::Justification::centredLeft, c.onLight, 0.1f);
            });
        const auto face = zoomed (
            [&] (juce::Graphics& g)
            {
                g.setFont (font.withExtraKerningFactor (0.1f));
                g.setColour (juce::Colours::black);
                g.drawText ("VELTO", area, juce::Justification::centredLeft, false);
            });

        EXPECT_NEAR ((inkCentreRow (emboss) - inkCentreRow (face)) / zoom, c.drop, 0.1f) << "onLight " << c.onLight;

        juce::Colour strongest;

        for (int y = 0; y < emboss.getHeight(); ++y)
            for (int x = 0; x < emboss.getWidth(); ++x)
                if (const auto p = emboss.getPixelAt (x, y); p.getAlpha() > strongest.getAlpha())
                    strongest = p;

        EXPECT_TRUE (kittest::near (strongest, c.emboss, 2)) << "onLight " << c.onLight;
    }
}
} // namespace

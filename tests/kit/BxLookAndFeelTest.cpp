/*
 * Tests BxLookAndFeel by asking it for fonts and tooltip bounds, and by rendering its drawing
 * methods into images with kittest::render and comparing pixels. pressedButton draws a toggled,
 * pressed button face inset by 10 pixels, so the glow outside the face lands in the image too.
 * Other tests check that the onColour property picks the accent and that tooltips open away from
 * the nearest corner while staying inside the parent. They also check that the corner resizer
 * draws only while hovered or dragged, and that a label draws repaired text.
 */
#include "KitRender.h"

#include <gtest/gtest.h>
#include <kit/BxLookAndFeel.h>

namespace
{
// A font query paired with the family, style and height it must give; get receives the
// look-and-feel under test.
struct FontCase
{
    const char* name;
    std::function<juce::Font (BxLookAndFeel&)> get;
    juce::String family;
    juce::String style;
    float height;
};

TEST (BxLookAndFeel, FontsComeFromTheEmbeddedFaces)
{
    BxLookAndFeel lnf;
    juce::TextButton button ("PLAY");
    juce::ComboBox box;

    // Button font height grows with the button, 9 at 20 pixels and 10.5 at 25, but only to 11 at
    // 30, the same height as the combo box.
    const FontCase cases[] = {
        {"20-pixel button", [&] (auto& l) { return l.getTextButtonFont (button, 20); }, "Space Mono", "Bold", 9.0f},
        {"25-pixel button", [&] (auto& l) { return l.getTextButtonFont (button, 25); }, "Space Mono", "Bold", 10.5f},
        {"30-pixel button", [&] (auto& l) { return l.getTextButtonFont (button, 30); }, "Space Mono", "Bold", 11.0f},
        {"combo box", [&] (auto& l) { return l.getComboBoxFont (box); }, "Space Mono", "Bold", 11.0f},
        {"alert title", [] (auto& l) { return l.getAlertWindowTitleFont(); }, "Righteous", "Regular", 19.0f},
    };

    for (const auto& c : cases)
    {
        const auto font = c.get (lnf);
        EXPECT_EQ (font.getTypefaceName(), c.family) << c.name;
        EXPECT_EQ (font.getTypefaceStyle(), c.style) << c.name;
        EXPECT_FLOAT_EQ (font.getHeight(), c.height) << c.name;
    }
}

// Button faces are drawn with a margin around them so that the glow ring outside the button's
// bounds can be inspected too. Pressed buttons have no drop shadow beneath the face.
juce::Image pressedButton (BxLookAndFeel& lnf, juce::TextButton& button)
{
    return kittest::render (100, 44,
                            [&] (juce::Graphics& g)
                            {
                                // With this origin the 80 by 24 button sits at pixels 10 to 89
                                // across and 10 to 33 down in the 100 by 44 image. So column 9 is
                                // just outside the face and (50, 24) is inside it.
                                g.setOrigin ({10, 10});
                                lnf.drawButtonBackground (g, button, juce::Colours::red, false, true);
                            });
}

TEST (BxLookAndFeel, DisabledToggledButtonFadesFaceAndGlow)
{
    BxLookAndFeel lnf;
    juce::TextButton button;
    button.setSize (80, 24);
    button.setToggleState (true, juce::dontSendNotification);
    button.setEnabled (false);

    const auto image = pressedButton (lnf, button);

    EXPECT_EQ (image.getPixelAt (50, 24).getAlpha(), 115); // 0.45 of an opaque accent
    const auto glow = image.getPixelAt (9, 24);            // the ring just outside the left edge
    EXPECT_EQ (glow.getAlpha(), 32);                       // 0.28 * 0.45
    EXPECT_TRUE (kittest::near (glow, Bx::Palette::orange.withAlpha ((juce::uint8)32), 6));
}

TEST (BxLookAndFeel, OnColourPropertySetsTheAccent)
{
    struct Case
    {
        const char* property;
        bool opaqueBlueFace;
    };

    // Eight hex digits, with or without a leading '#', must give an opaque blue face. Six digits
    // must leave the sampled face pixel with alpha 0.
    for (const auto& c : {Case{"FF2F6DB5", true}, Case{"#ff2f6db5", true}, Case{"2F6DB5", false}})
    {
        BxLookAndFeel lnf;
        juce::TextButton button;
        button.setSize (80, 24);
        button.setToggleState (true, juce::dontSendNotification);
        button.getProperties().set ("onColour", c.property);

        const auto face = pressedButton (lnf, button).getPixelAt (50, 24);

        if (c.opaqueBlueFace)
        {
            EXPECT_EQ (face.getAlpha(), 255) << c.property;
            EXPECT_GT (face.getBlue(), face.getRed() + 60) << c.property;
        }
        else
        {
            EXPECT_EQ (face.getAlpha(), 0) << c.property;
        }
    }
}

TEST (BxLookAndFeel, TooltipOpensAwayFromTheNearestCorner)
{
    BxLookAndFeel lnf;
    const juce::Rectangle<int> parent (0, 0, 800, 600);
    const juce::String tip ("Drive into the tape");

    struct Case
    {
        juce::Point<int> pointer;
        bool opensLeft, opensUp;
    };

    const Case cases[] = {
        {{100, 100}, false, false}, {{700, 100}, true, false}, {{100, 500}, false, true}, {{700, 500}, true, true}};

    for (const auto& c : cases)
    {
        const auto bounds = lnf.getTooltipBounds (tip, c.pointer, parent);
        const auto where = c.pointer.toString();

        EXPECT_GT (bounds.getWidth(), 14) << where;
        EXPECT_GT (bounds.getHeight(), 10) << where;
        // At pointer (700, 100) the tip opens left and down, so its right edge must be 688 and its
        // top 106. At (100, 500) its left edge must be 124 and its bottom 494.
        EXPECT_EQ (c.opensLeft ? bounds.getRight() : bounds.getX(), c.opensLeft ? c.pointer.x - 12 : c.pointer.x + 24)
            << where;
        EXPECT_EQ (c.opensUp ? bounds.getBottom() : bounds.getY(), c.opensUp ? c.pointer.y - 6 : c.pointer.y + 6)
            << where;
    }

    // A pointer 5 pixels from the parent's bottom-right corner must still give bounds wholly
    // inside the parent.
    EXPECT_TRUE (parent.contains (lnf.getTooltipBounds (tip, {795, 595}, parent)));
}

TEST (BxLookAndFeel, CornerResizerShowsOnlyWhileInUse)
{
    BxLookAndFeel lnf;
    // An empty render is the baseline, so differenceBounds covers every pixel the resizer changed.
    const auto blank = kittest::render (20, 20, [] (juce::Graphics&) {});

    for (const auto& [mouseOver, dragging] : {std::pair{false, false}, {true, false}, {false, true}})
    {
        const auto drawn = kittest::render (
            20, 20, [&] (juce::Graphics& g) { lnf.drawCornerResizer (g, 20, 20, mouseOver, dragging); });
        const auto dots = kittest::differenceBounds (blank, drawn);

        if (mouseOver || dragging)
            EXPECT_TRUE (!dots.isEmpty() && juce::Rectangle<int> (8, 8, 12, 12).contains (dots));
        else
            EXPECT_TRUE (dots.isEmpty());
    }
}

TEST (BxLookAndFeel, LabelDrawsTheRepairedText)
{
    BxLookAndFeel lnf;

    // Each call builds a fresh 60 by 24 label with the engraved font and detaches the
    // look-and-feel again before the label is destroyed.
    const auto drawLabel = [&] (const juce::String& text)
    {
        juce::Label label;
        label.setLookAndFeel (&lnf);
        label.setFont (Fonts::engraved (18.0f));
        label.setSize (60, 24);
        label.setText (text, juce::dontSendNotification);
        const auto image = kittest::render (60, 24, [&] (juce::Graphics& g) { lnf.drawLabel (g, label); });
        label.setLookAndFeel (nullptr);
        return image;
    };

    // The characters 0xC2 then 0xB7 must draw the same pixels as 0xB7 alone. The empty label below
    // proves that 0xB7 draws something visible.
    const auto mangled = drawLabel (juce::String::charToString (0xc2) + juce::String::charToString (0xb7));
    const auto repaired = drawLabel (juce::String::charToString (0xb7));

    EXPECT_TRUE (kittest::identical (mangled, repaired));
    EXPECT_FALSE (kittest::identical (repaired, drawLabel ({})));
}
} // namespace

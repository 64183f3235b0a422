/*
 * Lays out, places and draws tooltips, and draws the window corner resizer. tooltipLayout builds
 * the wrapped text once for getTooltipBounds to measure and again for drawTooltip to draw, with
 * the same font and width, so both calls give the same size. Bounds are chosen relative to the
 * pointer and then kept inside the parent area.
 */
#include "BxLookAndFeel.h"
#include "Paint.h"

namespace
{
// Measuring and drawing share one layout, so the window always fits the text it shows.
juce::TextLayout tooltipLayout (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    // 13 px bold, centred; the text is repaired here, so both measuring and drawing see the same
    // string.
    string.append (Paint::utf8 (text), juce::FontOptions (13.0f, juce::Font::bold), colour);

    juce::TextLayout layout;
    // Wraps at 400 px, with line lengths balanced rather than filled greedily.
    layout.createLayoutWithBalancedLineLengths (string, 400.0f);
    return layout;
}
} // namespace

juce::Rectangle<int> BxLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                      juce::Rectangle<int> parentArea)
{
    // Colour has no effect on size, so any colour will do when measuring.
    const auto layout = tooltipLayout (text, juce::Colours::black);
    // Pads 14 px across and 10 px down: a 120 × 16 layout gives a 134 × 26 window.
    const auto w = (int)std::floor (layout.getWidth() + 14.0f);
    const auto h = (int)std::floor (layout.getHeight() + 10.0f);

    // Open away from the nearest edges so the tip never covers the pointer.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - 12 - w : screenPos.x + 24;
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - 6 - h : screenPos.y + 6;

    // If the chosen position runs off the parent area, the rectangle is moved back inside it.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void BxLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float)width, (float)height, 6.0f);

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    // Inset by half a pixel so the one-pixel stroke lands fully inside the window.
    g.drawRoundedRectangle (0.5f, 0.5f, (float)width - 1.0f, (float)height - 1.0f, 6.0f, 1.0f);

    tooltipLayout (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, {0.0f, 0.0f, (float)width, (float)height});
}

void BxLookAndFeel::drawCornerResizer (juce::Graphics& g, int width, int height, bool mouseOver, bool dragging)
{
    // Out of the way until the pointer comes near.
    if (!mouseOver && !dragging)
        return;

    g.setColour (juce::Colour (0x66ffffff));

    // Six offsets from the bottom-right corner forming a small triangle of dots.
    const int dots[][2] = {{4, 4}, {4, 8}, {4, 12}, {8, 4}, {8, 8}, {12, 4}};

    for (const auto& dot : dots)
        g.fillEllipse ((float)(width - dot[0]), (float)(height - dot[1]), 1.8f, 1.8f);
}

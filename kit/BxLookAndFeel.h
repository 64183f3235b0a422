/*
 * Declares the kit's LookAndFeel_V4 subclass. The constructor fills the colour table; the font
 * overrides choose faces and sizes; the draw overrides repaint popup menus, combo boxes, labels,
 * tooltips and the corner resizer in the house style. BxMenuDrawing.cpp defines the menu, combo
 * box and label drawing, and BxTooltipDrawing.cpp defines the tooltip and resizer drawing. Drawing
 * code reads its colours back with findColour, so setColour on this object or on a widget changes
 * the result.
 */
#pragma once

#include "BxTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's stock widgets in the house style: dark warm greys, Space Mono captions and an orange
// accent. A button's accent can be changed per button through its "onColour" property, given
// as hexadecimal ARGB text.
class BxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BxLookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted,
                               bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    // Hands back the label's own font, so drawLabel needs no per-label override.
    juce::Font getLabelFont (juce::Label&) override;

    // Bounds and drawing lay out the text in the same way, so the window matches the text drawn in
    // it.
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // Draws nothing unless the pointer is over the resizer or dragging it.
    void drawCornerResizer (juce::Graphics&, int width, int height, bool mouseOver, bool dragging) override;
};

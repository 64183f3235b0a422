/*
 * Draws popup menus, combo boxes and labels for BxLookAndFeel. Menu items and section headers pass
 * their text through Paint::utf8 and then hand it to JUCE's stock drawing, so only the text
 * changes. The combo box and label are drawn here in full, using colours read with findColour from
 * the widget, so per-widget colour changes still apply.
 */
#include "BxLookAndFeel.h"
#include "Paint.h"

void BxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));

    // A one-pixel faint line along the top edge, drawn over the background fill.
    g.setColour (juce::Colour (0x0dffffff));
    g.fillRect (0, 0, width, 1);

    // A translucent orange one-pixel border around the whole menu.
    g.setColour (Bx::Palette::orange.withAlpha ((juce::uint8)0x59));
    g.drawRect (0, 0, width, height, 1);
}

void BxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                       bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                       const juce::String& text, const juce::String& shortcutKeyText,
                                       const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Only the text and shortcut strings are repaired; layout, ticks, icons and highlight all come
    // from the stock V4 item drawing.
    juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                             Paint::utf8 (text), Paint::utf8 (shortcutKeyText), icon, textColour);
}

void BxLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName)
{
    // Calls the V2 implementation by name with the repaired section name.
    juce::LookAndFeel_V2::drawPopupMenuSectionHeader (g, area, Paint::utf8 (sectionName));
}

void BxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                  juce::ComboBox& box)
{
    // Inset by one pixel on each side so the stroke stays inside the component; jmax stops a box 1
    // px wide from getting a negative width (it becomes 0).
    const auto r =
        juce::Rectangle<float> (1.0f, 1.0f, (float)juce::jmax (0, width - 2), (float)juce::jmax (0, height - 2));

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (r, 5.0f);
    // Inner shadow of radius 4, dropped by 1 px, so the box looks recessed.
    Paint::innerShadow (g, r, 5.0f, 0.5f, 4, 1);

    // Passing true also counts focus held by a child such as the box's own editor, so the focused
    // outline shows then too.
    const auto focused = box.hasKeyboardFocus (true);
    g.setColour (box.findColour (focused ? juce::ComboBox::focusedOutlineColourId : juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (r, 5.0f, 1.0f);

    // The arrow sits 12 px in from the right edge: a triangle 8 px wide and 5 px tall, pointing
    // down.
    const auto cx = r.getRight() - 12.0f;
    const auto cy = r.getCentreY();
    juce::Path arrow;
    arrow.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.0f);

    g.setColour (
        box.findColour (juce::ComboBox::arrowColourId).withAlpha ((juce::uint8) (box.isEnabled() ? 0xff : 0x66)));
    g.fillPath (arrow);
}

void BxLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While editing, the label's text editor child shows the text, so the stock drawing is used
    // instead.
    if (label.isBeingEdited())
    {
        juce::LookAndFeel_V2::drawLabel (g, label);
        return;
    }

    // A disabled label draws its text at half alpha.
    const auto enabledFactor = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (enabledFactor));
    g.setFont (font);
    g.drawFittedText (Paint::utf8 (label.getText()), area, label.getJustificationType(),
                      juce::jmax (1, (int)((float)area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

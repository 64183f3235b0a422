/*
 * Builds the kit's colour table and its font choices for stock JUCE widgets. The constructor
 * applies a colour scheme first and then four groups of explicit colours; the groups set different
 * colour IDs, so their order among themselves does not matter, but all of them must come after the
 * scheme. The shared constants make sliders, combo boxes, text editors and menus use the same
 * well, outline and text colours. The font overrides return fixed heights, except buttons, whose
 * height scales with the button, and labels, which use the label's own font.
 */
#include "BxLookAndFeel.h"

namespace
{
// Shared by several widget groups below so their fills, outlines and text match.
const juce::Colour kWidgetBackground{0xff14110f};
const juce::Colour kMenuBackground{0xff211d1a};
const juce::Colour kOutline{0xff3e3a36};
const juce::Colour kText{0xffe9e8e6};
const juce::Colour kPanelBackground{0xff2a2622};

void setSliderColours (juce::LookAndFeel& lnf)
{
    lnf.setColour (juce::Slider::rotarySliderFillColourId, Bx::Palette::orange);
    lnf.setColour (juce::Slider::rotarySliderOutlineColourId, Bx::Palette::greyMid);
    lnf.setColour (juce::Slider::thumbColourId, juce::Colour (0xffcbcbce));
    lnf.setColour (juce::Slider::trackColourId, Bx::Palette::orange);
    lnf.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff100e0c));
    lnf.setColour (juce::Slider::textBoxTextColourId, kText);
    lnf.setColour (juce::Slider::textBoxBackgroundColourId, kWidgetBackground);
    lnf.setColour (juce::Slider::textBoxOutlineColourId, kOutline);
}

void setButtonAndLabelColours (juce::LookAndFeel& lnf)
{
    lnf.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3a3a40));
    lnf.setColour (juce::TextButton::buttonOnColourId, Bx::Palette::orange);
    lnf.setColour (juce::TextButton::textColourOffId, kText);
    lnf.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    lnf.setColour (juce::ToggleButton::textColourId, Bx::Palette::greyLight);
    lnf.setColour (juce::ToggleButton::tickColourId, Bx::Palette::orange);
    lnf.setColour (juce::Label::textColourId, kText);
    // Transparent label background and outline: drawLabel's fillAll then paints nothing unless a
    // label sets its own colour.
    lnf.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    lnf.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
}

void setMenuColours (juce::LookAndFeel& lnf)
{
    lnf.setColour (juce::ComboBox::backgroundColourId, kWidgetBackground);
    lnf.setColour (juce::ComboBox::textColourId, kText);
    lnf.setColour (juce::ComboBox::outlineColourId, kOutline);
    lnf.setColour (juce::ComboBox::arrowColourId, Bx::Palette::orange);
    lnf.setColour (juce::ComboBox::focusedOutlineColourId, Bx::Palette::orange);
    lnf.setColour (juce::PopupMenu::backgroundColourId, kMenuBackground);
    lnf.setColour (juce::PopupMenu::textColourId, kText);
    lnf.setColour (juce::PopupMenu::headerTextColourId, Bx::Palette::greyLight);
    lnf.setColour (juce::PopupMenu::highlightedBackgroundColourId, Bx::Palette::orange);
    lnf.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
}

void setWindowColours (juce::LookAndFeel& lnf)
{
    lnf.setColour (juce::TooltipWindow::backgroundColourId, kPanelBackground);
    lnf.setColour (juce::TooltipWindow::textColourId, kText);
    lnf.setColour (juce::TooltipWindow::outlineColourId, Bx::Palette::orange);
    lnf.setColour (juce::TextEditor::backgroundColourId, kWidgetBackground);
    lnf.setColour (juce::TextEditor::textColourId, kText);
    lnf.setColour (juce::TextEditor::highlightColourId, Bx::Palette::orange);
    lnf.setColour (juce::TextEditor::outlineColourId, kOutline);
    lnf.setColour (juce::TextEditor::focusedOutlineColourId, Bx::Palette::orange);
    lnf.setColour (juce::CaretComponent::caretColourId, Bx::Palette::orange);
    lnf.setColour (juce::AlertWindow::backgroundColourId, kPanelBackground);
    lnf.setColour (juce::AlertWindow::textColourId, kText);
    lnf.setColour (juce::AlertWindow::outlineColourId, kOutline);
    lnf.setColour (juce::ResizableWindow::backgroundColourId, Bx::Palette::ink);
    lnf.setColour (juce::ScrollBar::thumbColourId, Bx::Palette::greyMid);
    lnf.setColour (juce::BubbleComponent::backgroundColourId, Bx::Palette::ink);
    lnf.setColour (juce::BubbleComponent::outlineColourId, kOutline);
}
} // namespace

BxLookAndFeel::BxLookAndFeel()
{
    // The scheme comes first: it re-derives every stock colour, which the explicit ones then refine.
    setColourScheme ({Bx::Palette::ink, kWidgetBackground, kMenuBackground, kOutline, kText, kOutline,
                      juce::Colours::white, Bx::Palette::orange, kText});

    // These helpers only call setColour, so each ID set here replaces whatever value the scheme
    // gave it.
    setSliderColours (*this);
    setButtonAndLabelColours (*this);
    setMenuColours (*this);
    setWindowColours (*this);
}

juce::Font BxLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Caption size follows the button: a 24 px button gives 0.42 × 24 = 10.08; a 30 px one gives
    // 12.6, clamped to 11; an 18 px one gives 7.56, raised to 9.
    return Fonts::mono (juce::jlimit (9.0f, 11.0f, 0.42f * (float)buttonHeight), true);
}

juce::Font BxLookAndFeel::getAlertWindowTitleFont()
{
    return Fonts::righteous (19.0f);
}

juce::Font BxLookAndFeel::getAlertWindowMessageFont()
{
    // A plain system font at a fixed size, not one of the embedded faces.
    return juce::FontOptions (14.0f, juce::Font::plain);
}

juce::Font BxLookAndFeel::getPopupMenuFont()
{
    return juce::FontOptions (13.0f, juce::Font::plain);
}

juce::Font BxLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    // Combo boxes use the same bold mono caption as buttons, at the top of the button range.
    return Fonts::mono (11.0f, true);
}

juce::Font BxLookAndFeel::getLabelFont (juce::Label& label)
{
    // Returns the font set on the label itself, so each label keeps its own face and size;
    // drawLabel uses it both to draw and to count how many lines fit.
    return label.getFont();
}

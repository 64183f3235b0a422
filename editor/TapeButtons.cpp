#include "TapeButtons.h"

#include <cmath>

namespace
{
struct ButtonColours
{
    juce::Colour fill, outline, text;
};

const ButtonColours kLit{juce::Colour (0xffe8973a), juce::Colour (0xff2a1c0e), juce::Colour (0xff201408)};
const ButtonColours kUnlit{juce::Colour (0xff2a2420), juce::Colour (0xffb8ad9a), juce::Colour (0xffd9cdb6)};
} // namespace

TapeButtons::TapeButtons (juce::RangedAudioParameter& parameter, juce::StringArray choiceNames)
    : param (parameter), names (std::move (choiceNames)),
      // The value handed over is ignored: the parameter itself is the one source of truth.
      attachment (param,
                  [this] (float)
                  {
                      index = currentChoice();
                      repaint();
                  })
{
    index = currentChoice();
    repaint();
}

void TapeButtons::setFont (juce::Font newFont)
{
    font = std::move (newFont);
    hasFont = true;
}

int TapeButtons::currentChoice() const
{
    const auto value = param.convertFrom0to1 (param.getValue());

    // Out-of-range values light no button; the limits keep the conversion to int defined.
    if (!std::isfinite (value))
        return -1;

    const auto limited = juce::jlimit (-1.0f, (float)names.size(), value);
    return (int)std::nearbyint (limited); // ties to even
}

float TapeButtons::pitch() const noexcept
{
    const auto n = (float)names.size();
    const auto width = (float)getWidth();
    const auto gap = 0.04f * width;
    return (width - (n - 1.0f) * gap) / n + gap;
}

juce::Rectangle<float> TapeButtons::buttonArea (int button) const noexcept
{
    const auto gap = 0.04f * (float)getWidth();
    return {(float)button * pitch(), 0.0f, pitch() - gap, (float)getHeight()};
}

void TapeButtons::paint (juce::Graphics& g)
{
    const auto h = (float)getHeight();
    const auto corner = 0.28f * h;
    // 0.8·H: at the 18-pixel strip the lower-case letters stand about 5.5 pixels, readable at 1×.
    const auto textHeight = 0.8f * h;
    g.setFont (hasFont ? font.withHeight (textHeight) : juce::Font (juce::FontOptions (textHeight, juce::Font::bold)));

    for (int i = 0; i < names.size(); ++i)
    {
        const auto& colours = i == index ? kLit : kUnlit;
        const auto area = buttonArea (i);

        g.setColour (colours.fill);
        g.fillRoundedRectangle (area, corner);

        g.setColour (colours.outline);
        g.drawRoundedRectangle (
            {area.getX() + 0.6f, 0.6f, std::max (area.getWidth() - 1.2f, 0.0f), std::max (h - 1.2f, 0.0f)}, corner,
            1.0f);

        g.setColour (colours.text);
        g.drawText (names[i], area, juce::Justification::centred, false);
    }
}

void TapeButtons::mouseUp (const juce::MouseEvent& event)
{
    // A popup-menu click is the host's gesture, not a choice.
    if (names.isEmpty() || getWidth() <= 0 || event.mods.isPopupMenu())
        return;

    const auto p = pitch();

    // The gap after a button belongs to it; releases beyond either end pick the end buttons.
    const auto last = (float)(names.size() - 1);
    const auto choice = (int)juce::jlimit (0.0f, last, std::trunc (event.position.x / p));
    attachment.setValueAsCompleteGesture ((float)choice);
}

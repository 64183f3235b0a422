#pragma once

#include <juce_graphics/juce_graphics.h>

// Where things sit, in design units (1000 x 640). The meter windows, the tape strip, the logo
// corner and the knob boxes are where the editor places its controls; they must not move.
namespace FaceLayout
{
constexpr int width = 1000;
constexpr int height = 640;
constexpr float pixelsPerUnit = 2.0f;

inline const juce::Rectangle<float> vuIn{137.0f, 198.0f, 153.0f, 115.0f};
inline const juce::Rectangle<float> vuOut{723.0f, 198.0f, 153.0f, 115.0f};
inline const juce::Rectangle<float> tapeStrip{72.0f, 476.0f, 162.0f, 24.0f};
inline const juce::Rectangle<float> logo{856.0f, 470.0f, 144.0f, 150.0f};

inline const juce::Rectangle<float> driveKnob{119.0f, 362.0f, 68.0f, 68.0f};
inline const juce::Rectangle<float> wobbleKnob{232.0f, 457.0f, 128.0f, 128.0f};
inline const juce::Rectangle<float> wearKnob{434.0f, 457.0f, 128.0f, 128.0f};
inline const juce::Rectangle<float> mixKnob{646.0f, 457.0f, 128.0f, 128.0f};

// The meters sit symmetrically about this line, so the cassette and vents centre on it too.
constexpr float axis = 506.5f;
inline const juce::Rectangle<float> cassetteWindow{axis - 186.0f, 126.0f, 372.0f, 252.0f};
inline const juce::Point<float> lamp{199.0f, 531.0f};
} // namespace FaceLayout

#pragma once

#include "editor/FaceplateArt.h"

// Where things sit, in design units (1000 x 640). The meter windows, the tape strip, the logo
// corner and the knob seats are the editor's own rectangles, so art and controls stay in register.
namespace FaceLayout
{
constexpr int width = 1000;
constexpr int height = 640;
constexpr float pixelsPerUnit = 2.0f;

inline const auto& vuIn = kVuInArt;
inline const auto& vuOut = kVuOutArt;
inline const auto& tapeStrip = kTapeArt;
inline const auto& logo = kLogoArt;

inline const auto& driveKnob = kDriveKnobArt;
inline const auto& wobbleKnob = kWobbleKnobArt;
inline const auto& wearKnob = kWearKnobArt;
inline const auto& mixKnob = kMixKnobArt;

// The meters sit symmetrically about this line, so the cassette and vents centre on it too.
constexpr float axis = 506.5f;
inline const auto& cassetteWindow = kCassetteWindowArt;
inline const auto& cassette = kCassetteArt;
inline const juce::Point<float> lamp{199.0f, 531.0f};
} // namespace FaceLayout

#pragma once

#include <juce_graphics/juce_graphics.h>

// Where things sit on the faceplate artwork, in design units: the 2000 × 1280 artwork at half
// resolution, so the face is 1000 units wide whatever its pixel size.
inline constexpr float kFaceDesignWidth = 1000.0f;

// The meters sit either side of the face's axis at x = 506.5, the wear knob on it. The tape strip
// ends clear of the wobble knob's seat, and the logo plate stops short of the right rack ear.
inline const juce::Rectangle<float> kVuInArt{137.0f, 198.0f, 153.0f, 115.0f};
inline const juce::Rectangle<float> kVuOutArt{723.0f, 198.0f, 153.0f, 115.0f};
inline const juce::Rectangle<float> kTapeArt{72.0f, 476.0f, 152.0f, 24.0f};
inline const juce::Rectangle<float> kLogoArt{800.0f, 470.0f, 140.0f, 150.0f};
// The name and subtitle on the logo plate end this far inside its edges.
inline constexpr float kLogoTextInset = 15.0f;
inline constexpr float kLogoSubtitleHeight = 15.0f;
inline constexpr float kLogoSubtitleKerning = 0.1f;

// The cassette window, the cassette in it (whose label the editor writes on), and the two keys
// that step through the presets, flanking the deck's legend under the window.
inline const juce::Rectangle<float> kCassetteWindowArt{320.5f, 126.0f, 372.0f, 252.0f};
inline const juce::Rectangle<float> kCassetteArt{343.5f, 149.5f, 326.0f, 207.0f};
inline const juce::Rectangle<float> kPresetPreviousArt{322.5f, 389.0f, 26.0f, 19.0f};
inline const juce::Rectangle<float> kPresetNextArt{664.5f, 389.0f, 26.0f, 19.0f};

// Under the deck's name at the top right: the mark of the engineers' options.
inline const juce::Rectangle<float> kMarkArt{700.0f, 84.0f, 227.0f, 11.0f};

// The knob seats painted into the artwork.
inline const juce::Rectangle<float> kWobbleKnobArt{232.0f, 457.0f, 128.0f, 128.0f};
inline const juce::Rectangle<float> kWearKnobArt{442.5f, 457.0f, 128.0f, 128.0f};
inline const juce::Rectangle<float> kMixKnobArt{646.0f, 457.0f, 128.0f, 128.0f};
inline const juce::Rectangle<float> kDriveKnobArt{119.0f, 362.0f, 68.0f, 68.0f};

#pragma once

#include <juce_graphics/juce_graphics.h>

// The standalone app's icon: a compact cassette on a rounded tile of the faceplate's dark metal,
// size x size ARGB. Each size is drawn afresh rather than scaled, so that small icons stay crisp.
juce::Image renderIcon (int size);

// The sizes the desktop icon theme (hicolor) gets, in pixels.
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

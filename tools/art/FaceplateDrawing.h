#pragma once

#include <juce_graphics/juce_graphics.h>

// Velto's faceplate: 2000 x 1280 RGB, drawn in the editor's 1000 x 640 design units at two
// pixels per unit, with every window, seat and strip where the editor puts its controls.
juce::Image renderFaceplate();

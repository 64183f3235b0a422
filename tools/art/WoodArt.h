#pragma once

#include <juce_graphics/juce_graphics.h>

// The wood of the kit's side cheeks: 480 x 480 RGB, grain running down, seamless on every edge.
juce::Image renderWood();

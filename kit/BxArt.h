#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Art
{
// The tileable wood grain of the cheeks, decoded once per process. Invalid if it cannot be
// decoded; callers then paint a flat colour.
const juce::Image& wood();
} // namespace Art

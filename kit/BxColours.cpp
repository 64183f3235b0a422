#include "BxColours.h"

namespace Bx
{
float perceivedBrightness (juce::Colour colour)
{
    const auto r = colour.getFloatRed();
    const auto g = colour.getFloatGreen();
    const auto b = colour.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}
} // namespace Bx

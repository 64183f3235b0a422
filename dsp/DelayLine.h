#pragma once

#include <vector>

namespace brindle
{

// One sample through a channel's delay line: writes x, then reads `delaySamples` behind it with
// linear interpolation. The delay is clamped to [1, delayLength - 2] samples.
float delayLineStep (std::vector<float>& delay, int& writePos, int delayLength, float x, float delaySamples);

} // namespace brindle

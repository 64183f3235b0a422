#pragma once

#include "Lanes.h"

namespace brindle
{

// The engine's output. The dry part is the current input, not aligned with the delayed wet path, so
// in-between mix settings sum two time-shifted copies; unless the dry is aligned (StudioOptions.h),
// when it is the input delayed by the wet path's base delay.
template <typename T>
BRINDLE_STEP T dryWetMix (T x, T mix, T wet, T flutter)
{
    return x * (lane<T> (1.0f) - mix) + mix * wet * flutter;
}

} // namespace brindle

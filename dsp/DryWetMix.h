#pragma once

#include "Lanes.h"

namespace brindle
{

// The engine's output. The dry part is the current input, not aligned with the delayed wet path:
// in-between mix settings sum two time-shifted copies.
template <typename T>
BRINDLE_STEP T dryWetMix (T x, T mix, T wet, T flutter)
{
    return x * (lane<T> (1.0f) - mix) + mix * wet * flutter;
}

} // namespace brindle

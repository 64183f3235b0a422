#pragma once

#include "Lanes.h"

namespace brindle
{

// Tape hiss: one random draw per channel and sample (Modulation.h keeps the generator; the draws come
// after the modulation's own, channel by channel), shaped by a 2 kHz low-pass and added ahead of the
// high-frequency loss at a level growing with the square of wear.
inline constexpr float kHissShapingHz = 2000.0f;

template <typename T>
struct Hiss
{
    T shaped {};

    // The shaped noise after this sample's draw; a is the 2 kHz one-pole coefficient.
    BRINDLE_STEP T step (T draw, T a)
    {
        shaped = shaped + a * (draw - shaped);
        return shaped;
    }
};

template <typename T>
BRINDLE_STEP T hissGain (T wear)
{
    return lane<T> (0.0008f) * (wear * wear);
}

} // namespace brindle

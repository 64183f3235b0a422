#pragma once

#include "Lanes.h"

namespace brindle
{

// The wobble's amplitude flutter: the wet signal times 1 + depth · sin (a 10 Hz phase), the depth up
// to 1 % and wandering by ±40 %. Modulation.h keeps the phase and the wander.
inline constexpr float kFlutterHz = 10.0f;

// The second channel's flutter phase is this far ahead (radians).
inline constexpr float kFlutterOffset = 1.9f;

template <typename T>
BRINDLE_STEP T flutterDepth (T fastWander, T wob)
{
    return (lane<T> (1.0f) + lane<T> (0.4f) * fastWander) * lane<T> (0.01f) * wob;
}

template <typename T>
BRINDLE_STEP T flutterFactor (T depth, T phaseSine)
{
    return lane<T> (1.0f) + depth * phaseSine;
}

} // namespace brindle

#pragma once

#include "Lanes.h"

namespace brindle
{

// The playback head's low-frequency bump: a 110 Hz low-pass of the delayed signal added back on top
// of it, more of it as the tape wears.
inline constexpr float kHeadBumpHz = 110.0f;

template <typename T>
struct HeadBump
{
    T lowPass {};

    // y with its bump; a is the 110 Hz one-pole coefficient.
    BRINDLE_STEP T step (T y, T a, T gain)
    {
        lowPass = lowPass + a * (y - lowPass);
        return y + gain * lowPass;
    }
};

// 0.18 on a fresh tape, 0.45 on a worn one.
template <typename T>
BRINDLE_STEP T headBumpGain (T wear)
{
    return (lane<T> (0.6f) * wear + lane<T> (0.4f)) * lane<T> (0.45f);
}

} // namespace brindle

#pragma once

#include "Lanes.h"

namespace brindle
{

// A worn tape's compression: a level detector with an 80 Hz attack and a 6 Hz release, and a gain of
// 1 / (1 + envelope · amount), the amount growing with wear.
inline constexpr float kCompressorAttackHz = 80.0f;
inline constexpr float kCompressorReleaseHz = 6.0f;

template <typename T>
struct WearCompressor
{
    T envelope {};

    // Follows the level of yb: attack while it rises above the envelope, release otherwise.
    BRINDLE_STEP T follow (T yb, T attack, T release)
    {
        const T level = abs (yb);
        const T a = select (lessThan (envelope, level), attack, release);
        envelope = envelope + a * (level - envelope);
        return envelope;
    }
};

// The compressed sample, from the envelope that followed it; off the recursion's path, so the stages
// work it out many samples at a time.
template <typename T>
BRINDLE_STEP T compress (T yb, T envelope, T amount)
{
    return yb * (lane<T> (1.0f) / (lane<T> (1.0f) + envelope * amount));
}

template <typename T>
BRINDLE_STEP T compressorAmount (T wear)
{
    return lane<T> (1.5f) * wear;
}

} // namespace brindle

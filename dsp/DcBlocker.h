#pragma once

#include "Lanes.h"

namespace brindle
{

// Removes the offset the saturator's bias leaves: d = z − previous z + pole · previous d.
inline constexpr float kDcPole = 0.9995f;

template <typename T>
struct DcBlocker
{
    T in {};
    T out {};

    BRINDLE_STEP T step (T z)
    {
        const T d = z - in + lane<T> (kDcPole) * out;
        in = z;
        out = d;
        return d;
    }
};

} // namespace brindle

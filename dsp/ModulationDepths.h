#pragma once

#include "Simd.h"

namespace brindle::inline BRINDLE_TARGET
{

// The depths of a sample from its modulation sources and glided wobble, for a float or for a vector
// of four samples, computed the same way either way.
template <typename T>
T wowDepth (T slowWander, T wob, float fs)
{
    const auto c = simd::VectorTraits<T>::constant;
    return (c (1.0f) + c (0.3f) * slowWander) * (c (2.0f) * wob) * c (0.001f) * c (fs);
}

template <typename T>
T scrapeDepth (T scrape, T wob, float fs)
{
    const auto c = simd::VectorTraits<T>::constant;
    return wob * c (0.08f) * c (0.001f) * c (fs) * scrape;
}

template <typename T>
T flutterDepth (T fastWander, T wob)
{
    const auto c = simd::VectorTraits<T>::constant;
    return (c (1.0f) + c (0.4f) * fastWander) * c (0.01f) * wob;
}

} // namespace brindle::inline BRINDLE_TARGET

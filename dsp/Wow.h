#pragma once

#include "Lanes.h"

namespace brindle
{

// The wobble's pitch modulation: the delay line's delay swings around 8 ms with a 0.8 Hz sine (wow)
// whose depth wanders by ±30 %, plus a fine noise jitter (scrape). Modulation.h keeps the sources.
inline constexpr float kWowHz = 0.8f;
inline constexpr float kBaseDelaySeconds = 0.008f;
inline constexpr float kScrapeHz = 140.0f;

// The second channel reads the wow sine this much later (radians): a mono source fed to both sides
// comes out slightly decorrelated.
inline constexpr float kWowOffset = 0.9f;

// Up to 2 ms of delay swing at full wobble, in samples.
template <typename T>
BRINDLE_STEP T wowDepth (T slowWander, T wob, float fs)
{
    return (lane<T> (1.0f) + lane<T> (0.3f) * slowWander) * (lane<T> (2.0f) * wob) * lane<T> (0.001f) * lane<T> (fs);
}

// Up to ±0.08 ms, in samples.
template <typename T>
BRINDLE_STEP T scrapeDepth (T scrape, T wob, float fs)
{
    return wob * lane<T> (0.08f) * lane<T> (0.001f) * lane<T> (fs) * scrape;
}

// The delay in samples for the channel's wow sine.
template <typename T>
BRINDLE_STEP T delayTime (T wowSine, T wowDepth, float baseDelay, T scrapeDepth)
{
    return wowSine * wowDepth + lane<T> (baseDelay) + scrapeDepth;
}

} // namespace brindle

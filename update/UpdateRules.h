#pragma once

#include "BrindleUpdate.h"

// The value-only rules of the release feed: versions, links, the feed's shape and the release it offers.
namespace brupdate
{
juce::Array<int> versionParts (juce::String version);
juce::String absolute (const juce::String& link);
bool isValidFeed (const juce::var& document);

// Exact in double and far from the int64 limits, so clamped values convert without overflow.
inline constexpr juce::int64 kLargestInteger = (juce::int64)1 << 62;

// A number from outside input, pinned to [low, high] before it becomes an integer; NaN and text
// that is not a number count as 0. low and high lie within ±kLargestInteger.
juce::int64 clampedInteger (const juce::var& value, juce::int64 low, juce::int64 high);

// The release the feed offers this platform for the product, or the empty release.
Release releaseFromFeed (const juce::var& document, const juce::String& productId);
} // namespace brupdate

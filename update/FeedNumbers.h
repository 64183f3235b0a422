#pragma once

#include <juce_core/juce_core.h>

// Numbers and flags read from the feed and the update files, which anyone can edit: whatever the
// text says, reading it never overflows (JUCE's own text-to-number reading can).
namespace brupdate
{
// Exact in double and far from the int64 limits, so clamped values convert without overflow.
inline constexpr juce::int64 kLargestInteger = (juce::int64)1 << 62;

// A number from outside input, pinned to [low, high] before it becomes an integer and truncated
// towards zero. Text counts by the decimal number it starts with ("12.5e3 MB" is 12500); NaN and
// text that does not start with a number count as 0. low and high lie within ±kLargestInteger.
juce::int64 clampedInteger (const juce::var& value, juce::int64 low, juce::int64 high);

// A yes-or-no value the way juce::var reads one, except that text counts as true when it is "true"
// or "yes" in any case, or starts with a whole number other than 0, however long.
bool isTrue (const juce::var& value);
} // namespace brupdate

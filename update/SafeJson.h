#pragma once

#include <juce_core/juce_core.h>

namespace brupdate
{
// JUCE's JSON parser recurses once per nesting level, so a hostile document of a million "["
// would overflow the stack; anything nested deeper than this is refused before parsing.
inline constexpr int kMaxJsonNesting = 64;

// Parses UTF-8 JSON; invalid UTF-8, malformed JSON or excessive nesting give a void var.
juce::var parseSafeJson (const void* data, size_t size);

// A JSON object proper: juce::var::isObject() is also true for arrays, which have no properties to set.
inline bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}
} // namespace brupdate

#pragma once

#include <juce_core/juce_core.h>

namespace brupdate
{
// A real feed nests about four levels deep; the cache file wraps a feed in one more object.
// Deriving the file limit from the feed limit keeps every feed that is accepted readable again.
inline constexpr int kMaxFeedNesting = 16;
inline constexpr int kMaxFileNesting = kMaxFeedNesting + 1;

// Parses strict JSON (RFC 8259: double-quoted strings, no comments, no trailing commas) in UTF-8
// without recursion. Invalid UTF-8, malformed JSON, numbers out of double range or nesting deeper
// than maxNesting give a void var.
juce::var parseSafeJson (const void* data, size_t size, int maxNesting = kMaxFileNesting);

// A JSON object proper: juce::var::isObject() is also true for arrays, which have no properties to set.
inline bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}
} // namespace brupdate

#pragma once

#include <juce_core/juce_core.h>

namespace veltostate
{
// True when JUCE's XML parser, which recurses once per level of nesting, may be handed this text:
// the document element nests at most maxDepth elements deep. The scan reads markup exactly as that
// parser does (comments, CDATA, processing instructions before the root, quoted attribute values
// holding '<' or '>', self-closing tags) and refuses whatever the two could read differently:
// entities, a document type, bytes outside ASCII, processing instructions inside elements,
// unquoted values, a gap after '<', and anything unterminated.
bool xmlNestsWithin (const juce::String& text, int maxDepth);
} // namespace veltostate

#pragma once

#include <juce_core/juce_core.h>

namespace veltostate
{
// What a text may hold besides plain ASCII markup. Each is read by the parser one way only.
struct XmlScanRules
{
    // The five named entities and numeric character references, each written out to its ';'.
    bool characterReferences = false;
    // Well-formed UTF-8 (RFC 3629: no overlong forms, which could hide a '<', and no surrogates).
    bool utf8 = false;
};

// True when JUCE's XML parser, which recurses once per level of nesting, may be handed this text:
// the document element nests at most maxDepth elements deep. The scan reads markup exactly as that
// parser does (comments, CDATA, processing instructions before the root, quoted attribute values
// holding '<' or '>', self-closing tags) and refuses whatever the two could read differently:
// entities and bytes outside ASCII unless the rules allow them, a document type, processing
// instructions inside elements, unquoted values, a gap after '<', and anything unterminated.
bool xmlNestsWithin (const juce::String& text, int maxDepth, XmlScanRules rules = {});

// The same for zero-terminated bytes, such as a file's, which JUCE's parser reads as they are.
bool xmlNestsWithin (const char* text, int maxDepth, XmlScanRules rules = {});

// True when the zero-terminated bytes are well-formed UTF-8. JUCE makes strings from others that
// its own string functions then read past their end.
bool isWellFormedUtf8 (const char* text);
} // namespace veltostate

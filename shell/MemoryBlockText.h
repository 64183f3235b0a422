#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace veltostate
{
// JUCE's MemoryBlock text ("<byte count>." and then one letter of a 64-letter alphabet per six
// bits), in which the standalone app keeps the plug-in's state, read strictly: the byte count in
// plain digits and at most maxBytes, then exactly the letters that many bytes take. Anything else
// is not decoded, so that a damaged text is told apart from a good one.
std::optional<juce::MemoryBlock> decodeMemoryBlockText (const juce::String& text, int maxBytes);
} // namespace veltostate

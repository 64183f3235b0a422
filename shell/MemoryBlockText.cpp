/*
 * Checks text in MemoryBlock's base64 form (a decimal byte count, a dot, then the letters) before
 * decoding it, so malformed or oversized input yields no block.
 */
#include "MemoryBlockText.h"

#include <algorithm>

namespace veltostate
{
namespace
{
bool isLetter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '+';
}
} // namespace

std::optional<juce::MemoryBlock> decodeMemoryBlockText (const juce::String& text, int maxBytes)
{
    const auto dot = text.indexOfChar ('.');

    // Ten digits hold any count up to maxBytes without overflowing 64 bits.
    if (dot <= 0 || dot > 10 || !text.substring (0, dot).containsOnly ("0123456789"))
        return std::nullopt;

    const auto numBytes = (juce::uint64)text.substring (0, dot).getLargeIntValue();
    const auto letters = text.substring (dot + 1);
    const auto* raw = letters.toRawUTF8();
    const auto numLetters = (juce::uint64)letters.getNumBytesAsUTF8();

    // Each letter carries 6 bits, so 3 bytes need (24 + 5) / 6 = 4 letters; any other length, or a
    // byte outside the alphabet, is refused.
    if (numBytes > (juce::uint64)maxBytes || numLetters != (numBytes * 8 + 5) / 6 ||
        !std::all_of (raw, raw + numLetters, isLetter))
        return std::nullopt;

    juce::MemoryBlock bytes;

    if (!bytes.fromBase64Encoding (text) || bytes.getSize() != numBytes)
        return std::nullopt;

    return bytes;
}
} // namespace veltostate

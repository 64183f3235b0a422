/*
 * Repairs mojibake text and draws embossed text. utf8 packs the string's characters into bytes,
 * one per character, and decodes them as UTF-8 only if every character fits in a byte, at least
 * one is non-ASCII, and the bytes pass both JUCE's check and a stricter trailing-byte check.
 * engrave sends its text through utf8 and draws it twice.
 */
#include "Paint.h"

namespace
{
// Trailing-byte count from the lead byte: 0xf0 and up gives 3, 0xe0 and up gives 2, 0xc0 and up
// gives 1; ASCII and stray continuation bytes give 0.
int trailingByteCount (unsigned char lead)
{
    if (lead >= 0xf0)
        return 3;

    if (lead >= 0xe0)
        return 2;

    return lead >= 0xc0 ? 1 : 0;
}

// JUCE's validity test accepts any byte after a lead byte. Latin-1 text such as "SÃO" would then
// pass as UTF-8 and be "repaired" into different letters, so every trailing byte must be 10xxxxxx.
bool trailingBytesWellFormed (const std::string& bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        const auto count = trailingByteCount ((unsigned char)bytes[i]);

        for (int k = 1; k <= count; ++k)
            if (i + (size_t)k >= bytes.size() || ((unsigned char)bytes[i + (size_t)k] & 0xc0) != 0x80)
                return false;

        // Moves past the trailing bytes just checked, so they are not read again as lead bytes.
        i += (size_t)count;
    }

    return true;
}
} // namespace

namespace Paint
{
juce::String utf8 (const juce::String& text)
{
    std::string bytes;
    bool anyAboveAscii = false;

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // A character above 0xff cannot come from misread single bytes, so the text is returned
        // unchanged.
        if (c > 0xff)
            return text;

        anyAboveAscii = anyAboveAscii || c >= 0x80;
        bytes.push_back ((char)(unsigned char)c);
    }

    // Pure ASCII decodes to itself; skipping it avoids building a second string.
    if (!anyAboveAscii)
        return text;

    if (!juce::CharPointer_UTF8::isValidString (bytes.data(), (int)bytes.size()) || !trailingBytesWellFormed (bytes))
        return text;

    return juce::String::fromUTF8 (bytes.data(), (int)bytes.size());
}

void engrave (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
              juce::Font font, juce::Justification justification, bool onLight, float kerning)
{
    const auto t = utf8 (text);
    g.setFont (font.withExtraKerningFactor (kerning));

    const auto embossDrop = onLight ? 0.8f : 0.9f;
    g.setColour (onLight ? juce::Colour (0x8cffffff) : juce::Colour (0xa6000000));
    // The emboss is drawn first, 0.8 or 0.9 px lower, so the main text covers all of it except the
    // bottom edge.
    g.drawText (t, area.translated (0.0f, embossDrop), justification, false);

    g.setColour (colour);
    g.drawText (t, area, justification, false);
}
} // namespace Paint

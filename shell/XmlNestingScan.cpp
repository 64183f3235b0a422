#include "XmlNestingScan.h"

#include <cstring>

namespace veltostate
{
namespace
{
// The length of the well-formed UTF-8 sequence at p, or 0. The parser decodes UTF-8 differently
// in different loops (some advance over a lead byte's whole sequence, swallowing a quote or '<'
// that follows it, and an overlong form decodes to '<'), so only sequences all loops agree on pass.
size_t utf8SequenceLength (const unsigned char* p)
{
    const auto follows = [p] (int i, unsigned char low = 0x80, unsigned char high = 0xbf)
    { return p[i] >= low && p[i] <= high; };
    const auto lead = p[0];

    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return follows (1) ? 2 : 0;
    if (lead == 0xe0)
        return follows (1, 0xa0) && follows (2) ? 3 : 0;
    if (lead == 0xed)
        return follows (1, 0x80, 0x9f) && follows (2) ? 3 : 0;
    if (lead >= 0xe1 && lead <= 0xef)
        return follows (1) && follows (2) ? 3 : 0;
    if (lead == 0xf0)
        return follows (1, 0x90) && follows (2) && follows (3) ? 4 : 0;
    if (lead >= 0xf1 && lead <= 0xf3)
        return follows (1) && follows (2) && follows (3) ? 4 : 0;
    if (lead == 0xf4)
        return follows (1, 0x80, 0x8f) && follows (2) && follows (3) ? 4 : 0;

    return 0;
}

// The length of the character reference at p ('&'), or 0. The parser turns these into one
// character each and stops at their ';'. Any other entity is looked up in a document type, may
// expand into elements, and a malformed number makes the parser skip the character after it,
// which may be a closing quote.
size_t characterReferenceLength (const char* p)
{
    for (const char* named : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
        if (std::strncmp (p, named, std::strlen (named)) == 0)
            return std::strlen (named);

    if (p[1] != '#')
        return 0;

    // At most 0x10ffff: six hexadecimal digits or seven decimal ones.
    const bool hex = p[2] == 'x' || p[2] == 'X';
    const size_t start = hex ? 3 : 2;
    const size_t maxEnd = start + (hex ? 6 : 7);
    size_t end = start;
    long value = 0;

    for (; end < maxEnd; ++end)
    {
        const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar)p[end])
                              : (p[end] >= '0' && p[end] <= '9' ? p[end] - '0' : -1);

        if (digit < 0)
            break;

        value = value * (hex ? 16 : 10) + digit;
    }

    return end > start && p[end] == ';' && value > 0 && value <= 0x10ffff ? end + 1 : 0;
}

// A saved state holds none of these, so without rules none are followed.
bool onlyAllowedCharacters (const char* text, XmlScanRules rules)
{
    while (*text != 0)
    {
        size_t length = 1;

        if (*text == '&')
            length = rules.characterReferences ? characterReferenceLength (text) : 0;
        else if (static_cast<unsigned char> (*text) >= 0x80)
            length = rules.utf8 ? utf8SequenceLength (reinterpret_cast<const unsigned char*> (text)) : 0;

        if (length == 0)
            return false;

        text += length;
    }

    return true;
}

// The same classification the parser uses for tag and attribute names within ASCII.
bool isNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '.';
}

class NestingScan
{
public:
    explicit NestingScan (const char* text) : p (text) {}

    bool nestsWithin (int maxDepth)
    {
        if (!skipProlog())
            return false;

        for (int depth = 0;;)
        {
            if (++depth > maxDepth)
                return false;

            bool selfClosing = false;

            if (!readStartTag (selfClosing))
                return false;

            if (selfClosing)
                --depth;

            // The parser stops reading at the end of the document element.
            if (depth == 0)
                return true;

            if (!readContentUpToStartTag (depth))
                return false;

            if (depth == 0)
                return true;
        }
    }

private:
    bool startsWith (const char* prefix) const { return std::strncmp (p, prefix, std::strlen (prefix)) == 0; }

    // The parser's whitespace test, so that both stop on the same character.
    void skipSpace()
    {
        while (*p != 0 && juce::CharacterFunctions::isWhitespace (static_cast<juce::juce_wchar> (*p)))
            ++p;
    }

    void skipName()
    {
        while (isNameChar (*p))
            ++p;
    }

    // Past the first terminator found `offset` characters on: "<!-->" does not close itself.
    bool skipPast (size_t offset, const char* terminator)
    {
        const char* found = std::strstr (p + offset, terminator);

        if (found == nullptr)
            return false;

        p = found + std::strlen (terminator);
        return true;
    }

    bool atStartTag() const { return p[0] == '<' && isNameChar (p[1]); }

    // Whitespace, comments and processing instructions (the XML declaration among them); no document type.
    bool skipProlog()
    {
        for (;;)
        {
            skipSpace();

            if (startsWith ("<!--"))
            {
                if (!skipPast (4, "-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (!skipPast (2, "?>"))
                    return false;
            }
            else
            {
                return atStartTag();
            }
        }
    }

    // From '<' and a name up to and including '>' or "/>", attribute values skipped whole.
    bool readStartTag (bool& selfClosing)
    {
        ++p;
        skipName();

        for (;;)
        {
            skipSpace();

            if (startsWith ("/>"))
            {
                p += 2;
                selfClosing = true;
                return true;
            }

            if (*p == '>')
            {
                ++p;
                return true;
            }

            if (!isNameChar (*p))
                return false;

            skipName();
            skipSpace();

            if (*p != '=')
                return false;

            ++p;
            skipSpace();
            const char quote = *p;

            if (quote != '"' && quote != '\'')
                return false;

            const char* close = std::strchr (p + 1, quote);

            if (close == nullptr)
                return false;

            p = close + 1;
        }
    }

    // Text, comments, CDATA and end tags (each closing one level, whatever its name, as in the parser)
    // up to the next start tag or the end of the document element.
    bool readContentUpToStartTag (int& depth)
    {
        for (;;)
        {
            if (*p == 0)
                return false;

            if (*p != '<')
            {
                ++p;
            }
            else if (startsWith ("</"))
            {
                const char* close = std::strchr (p, '>');

                if (close == nullptr)
                    return false;

                p = close + 1;

                if (--depth == 0)
                    return true;
            }
            else if (startsWith ("<!--"))
            {
                if (!skipPast (4, "-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (!skipPast (9, "]]>"))
                    return false;
            }
            else
            {
                // Also refuses processing instructions here: before text the parser never gets past one.
                return atStartTag();
            }
        }
    }

    const char* p;
};
} // namespace

bool xmlNestsWithin (const juce::String& text, int maxDepth, XmlScanRules rules)
{
    return xmlNestsWithin (text.toRawUTF8(), maxDepth, rules);
}

bool xmlNestsWithin (const char* text, int maxDepth, XmlScanRules rules)
{
    return onlyAllowedCharacters (text, rules) && NestingScan (text).nestsWithin (maxDepth);
}

bool isWellFormedUtf8 (const char* text)
{
    while (*text != 0)
    {
        const auto length = utf8SequenceLength (reinterpret_cast<const unsigned char*> (text));

        if (length == 0)
            return false;

        text += length;
    }

    return true;
}
} // namespace veltostate

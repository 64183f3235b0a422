#include "XmlNestingScan.h"

#include <cstring>

namespace veltostate
{
namespace
{
// The parser decodes UTF-8 differently in different loops (some advance over a lead byte's whole
// sequence, swallowing a quote or '<' that follows it), and an entity may run past a closing
// quote or expand into elements. A saved state holds none of these, so none are followed.
bool onlyPlainAscii (const char* text)
{
    for (; *text != 0; ++text)
        if (static_cast<unsigned char> (*text) >= 0x80 || *text == '&')
            return false;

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

bool xmlNestsWithin (const juce::String& text, int maxDepth)
{
    const char* raw = text.toRawUTF8();
    return onlyPlainAscii (raw) && NestingScan (raw).nestsWithin (maxDepth);
}
} // namespace veltostate

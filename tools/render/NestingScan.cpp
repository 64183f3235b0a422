#include "NestingScan.h"

#include <algorithm>

namespace
{
struct Scanner
{
    std::string_view text;
    std::size_t at = 0;

    bool done() const { return at >= text.size(); }
    char peek (std::size_t ahead = 0) const { return at + ahead < text.size() ? text[at + ahead] : '\0'; }

    void skipPastLineEnd()
    {
        while (!done() && peek() != '\n' && peek() != '\r')
            ++at;
    }

    // From just after an opening quote or '<' to just past `close`, a backslash taking the next
    // character with it; a short string in Turtle may not span lines.
    void skipDelimited (char close, bool endsAtLine)
    {
        while (!done())
        {
            const char c = text[at++];
            if (c == '\\')
                ++at;
            else if (c == close || (endsAtLine && (c == '\n' || c == '\r')))
                return;
        }
    }

    // serd's long string: a quote followed by two more ends it; otherwise the quote and the
    // character after it (whatever it is) belong to the string.
    void skipLongString (char quote)
    {
        while (!done())
        {
            const char c = text[at++];
            if (c == '\\')
                ++at;
            else if (c == quote)
            {
                const char second = peek();
                ++at;
                if (second == quote && peek() == quote)
                {
                    ++at;
                    return;
                }
            }
        }
    }

    void skipJsonComment()
    {
        if (peek (1) == '/')
            return skipPastLineEnd();

        at += 2;
        while (!done() && !(peek() == '*' && peek (1) == '/'))
            ++at;
        at += 2;
    }

    void skipTurtleString (char quote)
    {
        ++at;
        if (peek() == quote && peek (1) == quote)
        {
            at += 2;
            return skipLongString (quote);
        }
        if (peek() == quote)
        {
            ++at; // the empty string
            return;
        }
        skipDelimited (quote, true);
    }
};
} // namespace

int nestingDepth (std::string_view text, MarkupSyntax syntax, int limit)
{
    const bool json = syntax == MarkupSyntax::json;
    const char* const opening = json ? "[{" : "[(";
    const char* const closing = json ? "]}" : "])";

    Scanner scan{text};
    int depth = 0, deepest = 0;
    while (!scan.done() && deepest <= limit)
    {
        const char c = scan.peek();
        if (c == opening[0] || c == opening[1])
        {
            deepest = std::max (deepest, ++depth);
            ++scan.at;
        }
        else if (c == closing[0] || c == closing[1])
        {
            depth = std::max (0, depth - 1);
            ++scan.at;
        }
        else if (c == '"' || c == '\'')
        {
            if (json)
            {
                ++scan.at;
                scan.skipDelimited (c, false);
            }
            else
                scan.skipTurtleString (c);
        }
        else if (json && c == '/' && (scan.peek (1) == '/' || scan.peek (1) == '*'))
            scan.skipJsonComment();
        else if (!json && c == '#')
            scan.skipPastLineEnd();
        else if (!json && c == '<')
        {
            ++scan.at;
            scan.skipDelimited ('>', false);
        }
        else if (!json && c == '\\')
            scan.at += 2; // an escaped character in a local name, \( for one
        else
            ++scan.at;
    }
    return deepest;
}

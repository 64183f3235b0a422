#include "SafeJson.h"

namespace brupdate
{
namespace
{
// A closing bracket without its opener is malformed anyway; refusing it keeps the count honest.
bool nestsTooDeeply (const char* text, size_t size) noexcept
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;

    for (size_t i = 0; i < size; ++i)
    {
        const auto c = text[i];

        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > kMaxJsonNesting)
                return true;
        }
        else if (c == ']' || c == '}')
        {
            if (--depth < 0)
                return true;
        }
    }

    return false;
}
} // namespace

juce::var parseSafeJson (const void* data, size_t size)
{
    const auto* text = static_cast<const char*> (data);

    if (size == 0 || nestsTooDeeply (text, size))
        return {};

    if (!juce::CharPointer_UTF8::isValidString (text, (int)size))
        return {};

    juce::var result;

    if (juce::JSON::parse (juce::String::fromUTF8 (text, (int)size), result).failed())
        return {};

    return result;
}
} // namespace brupdate

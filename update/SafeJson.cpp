#include "SafeJson.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstring>
#include <limits>
#include <vector>

namespace brupdate
{
namespace
{
// Builds juce::var values from the reader's events with an explicit stack, so that neither the
// parse nor the build recurses; JUCE's own parser recurses once per level and also accepts
// single-quoted strings, which a separate pre-scan cannot follow reliably.
class VarBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, VarBuilder>
{
public:
    explicit VarBuilder (int maxNesting) : limit (maxNesting) {}

    bool Null() { return add ({}); }
    bool Bool (bool b) { return add (b); }
    bool Int (int i) { return add (i); }
    bool Uint (unsigned u)
    {
        return add (u <= (unsigned)std::numeric_limits<int>::max() ? juce::var ((int)u) : juce::var ((juce::int64)u));
    }
    bool Int64 (int64_t i) { return add ((juce::int64)i); }
    bool Uint64 (uint64_t u)
    {
        return add (u <= (uint64_t)std::numeric_limits<juce::int64>::max() ? juce::var ((juce::int64)u)
                                                                           : juce::var ((double)u));
    }
    bool Double (double d) { return add (d); }
    bool String (const char* text, rapidjson::SizeType length, bool)
    {
        return add (juce::String::fromUTF8 (text, (int)length));
    }

    bool Key (const char* text, rapidjson::SizeType length, bool)
    {
        key = juce::String::fromUTF8 (text, (int)length);
        return true;
    }

    bool StartObject() { return open (juce::var (new juce::DynamicObject())); }
    bool StartArray() { return open (juce::var (juce::Array<juce::var>())); }
    bool EndObject (rapidjson::SizeType) { return close(); }
    bool EndArray (rapidjson::SizeType) { return close(); }

    juce::var result;

private:
    struct Open
    {
        juce::var container;
        juce::String key; // the key this container will be stored under in its parent
    };

    bool open (juce::var container)
    {
        if ((int)stack.size() >= limit)
            return false;

        stack.push_back ({std::move (container), key});
        return true;
    }

    bool close()
    {
        auto finished = std::move (stack.back());
        stack.pop_back();
        key = finished.key;
        return add (std::move (finished.container));
    }

    bool add (juce::var value)
    {
        if (stack.empty())
            result = std::move (value);
        else if (auto* object = stack.back().container.getDynamicObject())
            object->setProperty (key, std::move (value));
        else
            stack.back().container.append (std::move (value));

        return true;
    }

    const int limit;
    std::vector<Open> stack;
    juce::String key;
};
} // namespace

juce::var parseSafeJson (const void* data, size_t size, int maxNesting)
{
    // A raw zero byte is never JSON; the reader would take it for the end of the text.
    if (data == nullptr || size == 0 || std::memchr (data, 0, size) != nullptr)
        return {};

    rapidjson::MemoryStream stream (static_cast<const char*> (data), size);
    rapidjson::Reader reader;
    VarBuilder builder (maxNesting);

    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;

    if (reader.Parse<flags> (stream, builder).IsError())
        return {};

    return builder.result;
}
} // namespace brupdate

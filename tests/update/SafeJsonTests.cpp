#include <update/SafeJson.h>

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstring>
#include <limits>

namespace
{
juce::var parse (const juce::String& text, int limit = brupdate::kMaxFileNesting)
{
    return brupdate::parseSafeJson (text.toRawUTF8(), text.getNumBytesAsUTF8(), limit);
}

// A host's editor thread may have far less stack than a test's main thread; parsing there shows
// any recursion that grows with the input.
juce::var parseOnSmallStack (const juce::String& text)
{
    struct Job
    {
        const juce::String* text;
        juce::var result;
    } job{&text, {}};

    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, 256 * 1024);
    pthread_t thread;
    const auto started = pthread_create (
        &thread, &attributes,
        [] (void* p) -> void*
        {
            auto* j = static_cast<Job*> (p);
            j->result = parse (*j->text);
            return nullptr;
        },
        &job);
    pthread_attr_destroy (&attributes);
    EXPECT_EQ (started, 0);

    if (started == 0)
        pthread_join (thread, nullptr);

    return job.result;
}

juce::String nested (int depth)
{
    return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
}

TEST (UpdateSafeJson, RefusesDocumentsNestedBeyondTheLimit)
{
    using brupdate::kMaxFeedNesting;
    using brupdate::kMaxFileNesting;

    EXPECT_TRUE (parse (nested (kMaxFileNesting)).isArray());
    EXPECT_TRUE (parse (nested (kMaxFileNesting + 1)).isVoid());
    EXPECT_TRUE (parse (nested (kMaxFeedNesting), kMaxFeedNesting).isArray());
    EXPECT_TRUE (parse (nested (kMaxFeedNesting + 1), kMaxFeedNesting).isVoid());

    const auto objects = [] (int depth)
    { return juce::String::repeatedString ("{\"a\":", depth) + "1" + juce::String::repeatedString ("}", depth); };
    EXPECT_TRUE (parse (objects (kMaxFileNesting)).getDynamicObject() != nullptr);
    EXPECT_TRUE (parse (objects (kMaxFileNesting + 1)).isVoid());

    // Brackets inside strings, escaped quotes included, are text and do not count.
    const auto text = "{ \"a\": \"" + juce::String::repeatedString ("[", 100) + "\\\"" +
                      juce::String::repeatedString ("{", 100) + "\" }";
    EXPECT_EQ (parse (text)["a"].toString().length(), 201);
}

TEST (UpdateSafeJson, SurvivesHostileDocumentsOnASmallStack)
{
    const auto brackets = juce::String::repeatedString ("[", 500000);
    const juce::String hostile[] = {
        // A single-quoted string hides a double quote from a scanner that only knows double quotes.
        R"({"schema":1,"products":{},"x":['"',)" + brackets,
        R"({"schema":1,"products":{},"x":")" + brackets,
        brackets,
        juce::String::repeatedString ("{\"a\":", 500000),
        juce::String::repeatedString ("[{\"a\":", 200000),
    };

    for (const auto& text : hostile)
        EXPECT_TRUE (parseOnSmallStack (text).isVoid()) << text.substring (0, 60);
}

TEST (UpdateSafeJson, AcceptsOnlyStrictJson)
{
    const char* refused[] = {
        "",
        "]]][[[",
        "{ \"a\": 1 ",
        "not json",
        "{'schema': 1}",
        "['x']",
        "{\"a\": 1,}",
        "[1, 2,]",
        "{\"a\": 1} // note",
        "/* note */ {}",
        "{a: 1}",
        "{\"a\": 1} {\"b\": 2}",
        "{\"a\": NaN}",
        "{\"a\": Infinity}",
        "{\"a\": 1e999}",
        "{\"a\": 0x10}",
        "{\"a\": \"\x80\"}",
    };

    for (auto text : refused)
        EXPECT_TRUE (brupdate::parseSafeJson (text, strlen (text)).isVoid()) << text;

    const char withZero[] = "{\"a\": 1}\0{";
    EXPECT_TRUE (brupdate::parseSafeJson (withZero, sizeof (withZero) - 1).isVoid());
}

TEST (UpdateSafeJson, KeepsValuesAsJuceWouldRepresentThem)
{
    const auto document = parse (R"({ "int": 7, "big": 9223372036854775807, "huger": 18446744073709551615,
        "real": 1e300, "text": "caf\u00e9 \"q\"", "yes": true, "none": null, "list": [1, "two", [3]],
        "dup": 1, "dup": 2 })");

    ASSERT_NE (document.getDynamicObject(), nullptr);
    EXPECT_TRUE (document["int"].isInt());
    EXPECT_EQ (static_cast<juce::int64> (document["big"]), std::numeric_limits<juce::int64>::max());
    EXPECT_TRUE (document["huger"].isDouble());
    EXPECT_DOUBLE_EQ (static_cast<double> (document["real"]), 1e300);
    EXPECT_EQ (document["text"].toString(), juce::String::fromUTF8 ("caf\xc3\xa9 \"q\""));
    EXPECT_TRUE (static_cast<bool> (document["yes"]));
    EXPECT_TRUE (document.hasProperty ("none") && document["none"].isVoid());
    EXPECT_EQ (juce::JSON::toString (document["list"], true), R"([1, "two", [3]])");
    EXPECT_EQ (static_cast<int> (document["dup"]), 2);
}
} // namespace

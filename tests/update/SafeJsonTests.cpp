#include <update/SafeJson.h>

#include <gtest/gtest.h>

namespace
{
juce::var parse (const juce::String& text)
{
    return brupdate::parseSafeJson (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String nested (int depth)
{
    return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
}

TEST (UpdateSafeJson, RefusesDocumentsNestedBeyondTheLimit)
{
    EXPECT_TRUE (parse (nested (64)).isArray());
    EXPECT_TRUE (parse (nested (65)).isVoid());
    EXPECT_TRUE (
        parse (juce::String::repeatedString ("{\"a\":", 65) + "1" + juce::String::repeatedString ("}", 65)).isVoid());

    // Brackets inside strings, escaped quotes included, are text and do not count.
    const auto text = "{ \"a\": \"" + juce::String::repeatedString ("[", 100) + "\\\"" +
                      juce::String::repeatedString ("{", 100) + "\" }";
    EXPECT_EQ (parse (text)["a"].toString().length(), 201);
}

TEST (UpdateSafeJson, RefusesWhatIsNotJson)
{
    for (auto text : {"", "]]][[[", "{ \"a\": 1 ", "not json"})
        EXPECT_TRUE (parse (text).isVoid()) << text;

    const char invalidUtf8[] = "{ \"a\": \"\x80\" }";
    EXPECT_TRUE (brupdate::parseSafeJson (invalidUtf8, sizeof (invalidUtf8) - 1).isVoid());
}
} // namespace

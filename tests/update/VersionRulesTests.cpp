/*
 * Table-driven checks of the update rules: version comparison and splitting, the link filter,
 * pinning feed values to an integer range, site-relative links and the feed's outer shape. Each
 * table row pairs an input with the result the rule must give. Each loop streams the input into
 * the failure message, so a failing row names itself.
 */
#include <update/UpdateRules.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
// One comparison: `expected` is the sign compareVersions must return for (a, b), that is -1, 0 or
// 1.
struct VersionCase
{
    const char* a;
    const char* b;
    int expected;
};

// Rows cover a leading v in either case and missing trailing parts counting as zero. They also
// cover numeric rather than text order (10 beats 9), suffixes and surrounding spaces being
// ignored, and an empty part read as 0. A part too large for int must still rank above 2147483646.
const VersionCase versionCases[] = {
    {"V2.0", "2", 0},          {"v1.0", "1.0.0", 0},
    {"1.2.3", "1.2.10", -1},   {"1.10", "1.9", 1},
    {"1.0.0-rc1", "1.0.0", 0}, {"2-beta", "2", 0},
    {"1.rc1", "1.0", 0},       {"  1.1  ", "1.0.9", 1},
    {"1..2", "1.0.2", 0},      {"", "0", 0},
    {"beta", "0", 0},          {"0.0", "0", 0},
    {"0.0.1", "0", 1},         {"99999999999", "2147483646", 1},
};

TEST (UpdateVersionRules, ComparesVersionsPartByPart)
{
    for (const auto& c : versionCases)
    {
        EXPECT_EQ (brupdate::compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must negate the result, so every row is also checked in reverse
        // order.
        EXPECT_EQ (brupdate::compareVersions (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST (UpdateVersionRules, SplitsIntoLeadingNumbers)
{
    // Each dot-separated part contributes the digits it starts with, after any leading v: "2-beta"
    // gives 2, and "rc3", having none, gives 0.
    EXPECT_EQ (brupdate::versionParts ("v1.2-beta.rc3"), juce::Array<int> ({1, 2, 0}));
    EXPECT_EQ (brupdate::versionParts ("1..3"), juce::Array<int> ({1, 0, 3}));
    // Spaces alone yield no parts at all, not a single zero.
    EXPECT_TRUE (brupdate::versionParts ("  ").isEmpty());
}

struct UrlCase
{
    const char* url;
    bool acceptable;
};

const UrlCase urlCases[] = {
    {"https://brindle-audio.com/updates.json", true},
    {"HTTPS://EXAMPLE.ORG/x", true},
    // Plain HTTP never, not even to this machine: a tampered feed could aim the fetch or the
    // browser at a local service.
    {"http://127.0.0.1:8080/feed", false},
    {"http://127.0.0.1/feed", false},
    {"http://localhost:9/feed", false},
    {"HTTP://LOCALHOST/feed", false},
    {"http://127.0.0.1:8080", false},
    {"http://127.0.0.1", false},
    {"http://localhost", false},
    {"http://brindle-audio.com/updates.json", false},
    {"http://127.0.0.1.example.com/feed", false},
    {"http://localhost.example.com/feed", false},
    {"ftp://brindle-audio.com/velto.pkg", false},
    {"file:///etc/passwd", false},
    {"/updates.json", false},
    {"", false},
    // A "port" that is really user info would send the request to the other host.
    {"http://127.0.0.1:80@example.com/feed", false},
    {"http://localhost:80@example.com/feed", false},
    {"http://127.0.0.1:/feed", false},
    // Every RFC 3986 character but the quotes and "$" passes; anything a shell could act on does not.
    {"https://a.example/p-._~:/?#[]@!&()*+,;=%20x", true},
    {"https://example.invalid/$(touch pwned)", false},
    {"https://example.invalid/`touch pwned`", false},
    {"https://example.invalid/\"; touch pwned; \"", false},
    {"https://example.invalid/'x'", false},
    {"https://example.invalid/a\\b", false},
    {"https://example.invalid/a b", false},
    {"https://example.invalid/a\tb", false},
    {"https://example.invalid/a\nb", false},
    {"https://example.invalid/<script>", false},
    {"https://example.invalid/a|b", false},
    {"https://ex\xc3\xa4mple.invalid/", false},
    {"https://example.invalid/%zz", false},
    {"https://example.invalid/%4", false},
};

TEST (UpdateVersionRules, AcceptsOnlyHttpsLinks)
{
    for (const auto& c : urlCases)
        EXPECT_EQ (brupdate::acceptableUrl (juce::String::fromUTF8 (c.url)), c.acceptable) << c.url;
}

TEST (UpdateVersionRules, PinsOutsideNumbersToTheirRange)
{
    // With the range 0..1000, values above pin to 1000 and values below pin to 0. Fractions
    // truncate (2.9 gives 2). NaN, void and non-numeric text give 0, numeric text is parsed, and
    // true counts as 1.
    const std::pair<juce::var, juce::int64> cases[] = {
        {7, 7},           {-7, 0},     {(juce::int64)1 << 40, 1000}, {1e300, 1000},
        {-1e300, 0},      {2.9, 2},    {std::numeric_limits<double>::quiet_NaN(), 0},
        {"12", 12},       {"abc", 0},  {"1e999", 1000},
        {juce::var(), 0}, {true, 1},
    };

    for (const auto& [value, expected] : cases)
        EXPECT_EQ (brupdate::clampedInteger (value, 0, 1000), expected) << value.toString();
}

// Text is read as the decimal number it starts with, truncated; no length of digits or exponent
// overflows on the way.
TEST (UpdateVersionRules, ReadsNumbersInTextWithoutOverflow)
{
    // Worked rows: "9.99e2" is 999 and "0.000001e7" is 10. A tiny mantissa times 1e60 reaches 1e9
    // and pins to 1000, and "0x10" stops after its leading 0.
    const std::pair<const char*, juce::int64> cases[] = {
        {" 12 ", 12},
        {"-5", 0},
        {"+7", 7},
        {"2.9", 2},
        {"9.99e2", 999},
        {"0.000001e7", 10},
        {"1e-999", 0},
        {"-1e999", 0},
        {"12abc", 12},
        {".5e1", 5},
        {"0x10", 0},
        {"nan", 0},
        {"111111111111111111111e1111111111111112111.11", 1000},
        {"0.000000000000000000000000000000000000000000000000001e60", 1000},
        {"99999999999999999999999e-20", 999},
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (brupdate::clampedInteger (juce::String (text), 0, 1000), expected) << text;
}

TEST (UpdateVersionRules, MakesSiteRelativeLinksAbsolute)
{
    // Only a leading slash gets the site's https origin; a relative path, one starting with a
    // space, or empty text comes back unchanged.
    EXPECT_EQ (brupdate::absolute ("/get/velto.pkg"), "https://brindle-audio.com/get/velto.pkg");
    EXPECT_EQ (brupdate::absolute ("get/velto.pkg"), "get/velto.pkg");
    EXPECT_EQ (brupdate::absolute (" /x"), " /x");
    EXPECT_EQ (brupdate::absolute (""), "");
}

TEST (UpdateVersionRules, RecognisesTheFeedsOuterShape)
{
    // A valid feed is an object whose schema reads as the integer 1, given as a number or as text,
    // with 1.5 truncating to 1. Its products member must be an object; what that object holds, and
    // any extra keys, are not judged here.
    const std::pair<const char*, bool> cases[] = {
        {R"({ "schema": 1, "products": {} })", true},
        {R"({ "schema": "1", "products": { "velto": 3 }, "extra": [] })", true},
        {R"({ "schema": 2, "products": {} })", false},
        {R"({ "schema": 1, "products": [] })", false},
        {R"({ "schema": 1, "products": "velto" })", false},
        {R"({ "schema": 1 })", false},
        {R"({ "products": {} })", false},
        {R"([ { "schema": 1, "products": {} } ])", false},
        // Out-of-range numbers are pinned before they become integers, never converted as they are.
        {R"({ "schema": 1e300, "products": {} })", false},
        {R"({ "schema": -1e300, "products": {} })", false},
        {R"({ "schema": "1e999", "products": {} })", false},
        {R"({ "schema": 1.5, "products": {} })", true},
        {"", false},
    };

    // Empty text parses to a void var, which the last row expects to be rejected.
    for (const auto& [text, valid] : cases)
        EXPECT_EQ (brupdate::isValidFeed (juce::JSON::parse (text)), valid) << text;
}
} // namespace

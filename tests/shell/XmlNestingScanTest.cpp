#include <gtest/gtest.h>

#include "XmlNestingScan.h"

namespace
{
struct ScanCase
{
    const char* name;
    const char* text;      // raw bytes, as a String may hold them
    bool plain, withRules; // nests within 3: as a saved state is scanned, and with both rules
};

// The settings rules let through what JUCE writes and only that: character references it reads
// to their ';' as one character, and well-formed UTF-8.
const ScanCase kCases[]{
    {"PlainMarkup", "<a><b c=\"1\"/></a>", true, true},
    {"TooDeep", "<a><b><c><d/></c></b></a>", false, false},
    {"NamedReferences", "<a b=\"&amp;&lt;&gt;&quot;&apos;\">&lt;b&gt;</a>", false, true},
    {"NumericReferences", "<a b=\"&#10;&#228;&#x1F600;\"/>", false, true},
    {"OtherEntity", "<a b=\"&e;\"/>", false, false},
    {"NumberWithoutDigits", "<a b=\"&#x;\"/>", false, false},
    {"NumberRunningIntoAQuote", "<a b=\"&#12\"/><a><b><c><d/></c></b></a>", false, false},
    {"NumberBeyondUnicode", "<a b=\"&#x110000;\"/>", false, false},
    {"RawAmpersand", "<a b=\"1 & 2\"/>", false, false},
    {"Utf8", "<a b=\"\xc3\xbc\">\xe2\x82\xac</a>", false, true},
    {"OverlongLessThan", "<a>\xc0\xbc" "b/></a>", false, false},
    // The parser would step over the quote after a lead byte and read on inside the value.
    {"LeadByteBeforeAQuote", "<a b=\"\xc3\"/>", false, false},
};

class XmlNestingScanRules : public testing::TestWithParam<ScanCase>
{
};

void PrintTo (const ScanCase& scanCase, std::ostream* os)
{
    *os << scanCase.name;
}
} // namespace

TEST_P (XmlNestingScanRules, AllowOnlyWhatTheParserReadsOneWay)
{
    // The bytes as they are, as JUCE's parser reads a file.
    const char* text = GetParam().text;
    EXPECT_EQ (veltostate::xmlNestsWithin (text, 3), GetParam().plain);
    EXPECT_EQ (veltostate::xmlNestsWithin (text, 3, {true, true}), GetParam().withRules);
}

INSTANTIATE_TEST_SUITE_P (VeltoState, XmlNestingScanRules, testing::ValuesIn (kCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

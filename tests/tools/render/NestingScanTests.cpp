#include "NestingScan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
std::string repeated (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

struct NestingCase
{
    const char* name;
    MarkupSyntax syntax;
    std::string text;
    int depth;
};

void PrintTo (const NestingCase& c, std::ostream* os)
{
    *os << c.name;
}

class NestingScan : public ::testing::TestWithParam<NestingCase>
{
};

TEST_P (NestingScan, CountsOnlyTheBracketsTheParserReads)
{
    const auto& c = GetParam();
    EXPECT_EQ (nestingDepth (c.text, c.syntax, 64), c.depth);
}

// Brackets inside strings, comments and IRIs are text to the parser; a scan that counted them, or
// that lost track of where a string ends, would refuse good files or let deep ones through.
INSTANTIATE_TEST_SUITE_P (
    Cases, NestingScan,
    ::testing::Values (
        NestingCase{"JsonFlat", MarkupSyntax::json, R"({"a": 1})", 1},
        NestingCase{"JsonModuleInfo", MarkupSyntax::json, R"({"Classes": [{"Sub Categories": ["Fx"]}]})", 4},
        NestingCase{"JsonBracketsInStrings", MarkupSyntax::json, R"({"a": "[[[{{{", 'b': '[[['})", 1},
        NestingCase{"JsonEscapedQuote", MarkupSyntax::json, R"({"a": "\"[[[", "b": [[1]]})", 3},
        NestingCase{"JsonClosingsInAStringHideNothing", MarkupSyntax::json, R"([[ "]]]]" [[ )", 4},
        NestingCase{"JsonComments", MarkupSyntax::json, "{ // [[[[ \n /* ]]]] [[[ */ [ ] }", 2},
        NestingCase{"JsonUnbalancedCloseDoesNotGoNegative", MarkupSyntax::json, "]]]] [[", 2},
        NestingCase{"JsonDeep", MarkupSyntax::json, repeated ("[", 100000), 65},
        NestingCase{"TurtlePortList", MarkupSyntax::turtle,
                    "<p> lv2:port [ a lv2:InputPort ; lv2:scalePoint [ rdfs:label \"x\" ] ] .", 2},
        NestingCase{"TurtleCollection", MarkupSyntax::turtle, "<s> <p> ( ( 1 2 ) [ <q> 3 ] ) .", 2},
        NestingCase{"TurtleIriWithBrackets", MarkupSyntax::turtle, "<s> <p> <http://x/[(> , [ <q> 1 ] .", 1},
        NestingCase{"TurtleComment", MarkupSyntax::turtle, "# ]]]] ))))\n<s> <p> [ <q> [ <r> 1 ] ] .", 2},
        NestingCase{"TurtleShortStringEndsAtLineEnd", MarkupSyntax::turtle, "<s> <p> \"]]]\n[ [", 2},
        NestingCase{"TurtleLongString", MarkupSyntax::turtle, "<s> <p> \"\"\" ]] \"\" ]] \n ]] \"\"\" , [ [", 2},
        NestingCase{"TurtleLongStringHoldsQuotePairs", MarkupSyntax::turtle, "<s> <p> \"\"\"a\"\" ]] \"b\"\"\" , [ [ [",
                    3},
        NestingCase{"TurtleEmptyStrings", MarkupSyntax::turtle, "<s> <p> \"\" , '' , [ [", 2},
        NestingCase{"TurtleEscapedBracketInAName", MarkupSyntax::turtle, "<s> ex:a\\) ( ( ", 2},
        NestingCase{"TurtleDeepBlankNodes", MarkupSyntax::turtle, "<s> <p> " + repeated ("[ <p> ", 50000), 65},
        NestingCase{"TurtleDeepCollections", MarkupSyntax::turtle, "<s> <p> " + repeated ("( ", 50000), 65}),
    [] (const auto& test) { return std::string (test.param.name); });
} // namespace

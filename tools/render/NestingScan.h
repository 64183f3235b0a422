#pragma once

#include <cstddef>
#include <string_view>

// The parsers behind JUCE's plug-in hosting read a VST3's moduleinfo.json (the VST3 SDK's JSON
// reader) and an LV2's Turtle (serd) by recursion, one call per bracket level: a file nested some
// ten thousand deep runs them off the stack. This scan counts the levels without recursion, so a
// bundle can be refused before its files reach them.
enum class MarkupSyntax
{
    json,   // the JSON5 the SDK accepts: "" and '' strings, // and /* */ comments; levels of [ and {
    turtle, // strings ("", '', """ """, ''' '''), <IRIs>, # comments, \-escapes; levels of [ and (
};

// How deep the brackets nest, counting only the ones the parser would read as brackets (not those
// in strings, IRIs or comments); stops counting once it passes `limit`. Where the text stops being
// valid the parser stops too, so from there on what is counted errs only on the deep side.
int nestingDepth (std::string_view text, MarkupSyntax syntax, int limit);

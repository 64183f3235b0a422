#pragma once

#include <map>
#include <string>

// The plug-in's LV2 state string as JUCE writes it: its MemoryBlock text ("<byte count>.", then one
// letter of a 64-letter alphabet per six bits, lowest bits first; not RFC 4648 base64) around the
// processor's saved state (magic "VC2!", length, single-line XML, a zero byte).
namespace statetext
{
std::string encode (const std::string& bytes);

// The bytes the text holds; empty when it is not such a text.
std::string decode (const std::string& text);

// The state string for a "PARAMS" tree with these values, in the order given.
std::string forParameters (const std::map<std::string, double>& values);

// The parameter values a state string holds, by parameter ID.
std::map<std::string, double> parameters (const std::string& text);
} // namespace statetext

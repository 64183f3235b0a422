#include "StateText.h"

#include <cstdint>
#include <regex>
#include <string_view>

namespace statetext
{
namespace
{
// Constant, so that tables of other files may encode while the program starts.
constexpr std::string_view kAlphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
} // namespace

std::string encode (const std::string& bytes)
{
    std::string text = std::to_string (bytes.size()) + ".";
    const auto numLetters = (bytes.size() * 8 + 5) / 6;

    for (size_t letter = 0; letter < numLetters; ++letter)
    {
        unsigned value = 0;

        for (unsigned bit = 0; bit < 6; ++bit)
        {
            const auto position = letter * 6 + bit;

            if (position / 8 < bytes.size() && ((uint8_t)bytes[position / 8] >> (position % 8) & 1) != 0)
                value |= 1u << bit;
        }

        text += kAlphabet[value];
    }

    return text;
}

std::string decode (const std::string& text)
{
    const auto dot = text.find ('.');

    if (dot == std::string::npos || dot == 0)
        return {};

    const auto size = std::stoul (text.substr (0, dot));
    std::string bytes (size, '\0');
    size_t position = 0;

    for (const auto letter : text.substr (dot + 1))
    {
        const auto value = kAlphabet.find (letter);

        if (value == std::string::npos)
            return {};

        for (unsigned bit = 0; bit < 6; ++bit, ++position)
            if (position / 8 < size && (value >> bit & 1) != 0)
                bytes[position / 8] = (char)(bytes[position / 8] | 1 << (position % 8));
    }

    return bytes;
}

std::string forParameters (const std::map<std::string, double>& values)
{
    std::string xml = "<PARAMS>";

    for (const auto& [id, value] : values)
        xml += "<PARAM id=\"" + id + "\" value=\"" + std::to_string (value) + "\"/>";

    xml += "</PARAMS>";

    const auto length = (uint32_t)xml.size();
    std::string blob = "VC2!";

    for (int shift = 0; shift < 32; shift += 8)
        blob += (char)(length >> shift & 0xff);

    blob += xml;
    blob += '\0';
    return encode (blob);
}

std::map<std::string, double> parameters (const std::string& text)
{
    const auto blob = decode (text);
    const std::regex param ("<PARAM id=\"([a-z]+)\" value=\"([-0-9.e]+)\"/>");
    std::map<std::string, double> values;

    for (std::sregex_iterator it (blob.begin(), blob.end(), param), end; it != end; ++it)
        values[(*it)[1]] = std::stod ((*it)[2]);

    return values;
}
} // namespace statetext

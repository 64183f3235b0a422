#include "FeedNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace brupdate
{
namespace
{
// Below 10^19 every whole number fits an unsigned 64-bit integer.
constexpr juce::int64 kMaxWholeDigits = 19;

// Far beyond any exponent that leaves a value between ±kLargestInteger and 0, and far from overflow.
constexpr std::int64_t kExponentCap = 1000000000;

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

std::string_view takeDigits (std::string_view& text)
{
    size_t count = 0;

    while (count < text.size() && isDigit (text[count]))
        ++count;

    const auto digits = text.substr (0, count);
    text.remove_prefix (count);
    return digits;
}

bool takeSign (std::string_view& text)
{
    if (text.empty() || (text.front() != '-' && text.front() != '+'))
        return false;

    const auto negative = text.front() == '-';
    text.remove_prefix (1);
    return negative;
}

std::int64_t takeExponent (std::string_view& text)
{
    if (text.size() < 2 || (text.front() != 'e' && text.front() != 'E'))
        return 0;

    auto rest = text.substr (1);
    const auto negative = takeSign (rest);
    const auto digits = takeDigits (rest);

    if (digits.empty())
        return 0;

    // from_chars leaves the value alone when it does not fit; such an exponent saturates anyway.
    std::int64_t exponent = kExponentCap;

    if (std::from_chars (digits.data(), digits.data() + digits.size(), exponent).ec != std::errc{})
        exponent = kExponentCap;

    text = rest;
    exponent = std::min (exponent, kExponentCap);
    return negative ? -exponent : exponent;
}

// The whole part of the decimal number the text starts with, counted in digits rather than
// converted through a double, so that no length of digits or exponent can overflow.
juce::int64 wholePartOf (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    std::string_view rest (utf8);
    const auto negative = takeSign (rest);
    const auto whole = takeDigits (rest);
    std::string_view fraction;

    if (!rest.empty() && rest.front() == '.')
    {
        rest.remove_prefix (1);
        fraction = takeDigits (rest);
    }

    if (whole.empty() && fraction.empty())
        return 0;

    auto digits = std::string (whole) + std::string (fraction);
    auto pointAt = (std::int64_t)whole.size() + takeExponent (rest); // digits before the decimal point

    const auto leadingZeros = std::min (digits.find_first_not_of ('0'), digits.size());
    digits.erase (0, leadingZeros);
    pointAt -= (std::int64_t)leadingZeros;

    if (digits.empty() || pointAt <= 0)
        return 0;

    if (pointAt > kMaxWholeDigits)
        return negative ? -kLargestInteger : kLargestInteger;

    const auto used = std::min ((size_t)pointAt, digits.size());
    std::uint64_t magnitude = 0;
    std::from_chars (digits.data(), digits.data() + used, magnitude);

    for (auto missing = (size_t)pointAt - used; missing > 0; --missing)
        magnitude *= 10;

    const auto pinned = (juce::int64)std::min (magnitude, (std::uint64_t)kLargestInteger);
    return negative ? -pinned : pinned;
}

bool startsWithNonZeroWholeNumber (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    std::string_view rest (utf8);

    if (!rest.empty() && rest.front() == '-')
        rest.remove_prefix (1);

    return takeDigits (rest).find_first_not_of ('0') != std::string_view::npos;
}
} // namespace

juce::int64 clampedInteger (const juce::var& value, juce::int64 low, juce::int64 high)
{
    if (value.isInt() || value.isInt64() || value.isBool())
        return juce::jlimit (low, high, static_cast<juce::int64> (value));

    if (value.isString())
        return juce::jlimit (low, high, wholePartOf (value.toString()));

    const auto number = static_cast<double> (value);

    if (std::isnan (number))
        return juce::jlimit (low, high, (juce::int64)0);

    return static_cast<juce::int64> (juce::jlimit ((double)low, (double)high, number));
}

bool isTrue (const juce::var& value)
{
    if (!value.isString())
        return static_cast<bool> (value);

    const auto text = value.toString().trim();
    return text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes") || startsWithNonZeroWholeNumber (text);
}
} // namespace brupdate

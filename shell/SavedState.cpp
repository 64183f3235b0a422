/*
 * Guards the saved-state path. readStateXml turns a host blob into XML only after checking its
 * header, its size and how deeply it nests. takeValuesFrom lays the XML's PARAM values over a
 * vector the caller has already filled with current or default values, so anything the XML lacks
 * or gets wrong keeps those. canonicalTree builds a fresh tree from that vector, and
 * replaceNonFiniteValues cleans a tree before it is saved.
 */
#include "SavedState.h"

#include "XmlNestingScan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace veltostate
{
namespace
{
constexpr juce::uint32 kXmlMagic = 0x21324356; // "VC2!", as copyXmlToBinary writes it

// The whole text as one finite number, or nothing: "abc", "" and "12abc" are not numbers here,
// although JUCE would read them as 0, 0 and 12.
std::optional<double> finiteNumber (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();
    const char* const end = trimmed.data() + trimmed.size();
    double number = 0.0;
    // from_chars reads no leading plus sign, so "+5" is refused. The "nan" and "inf" it can read
    // are turned away by isfinite.
    const auto [stop, error] = std::from_chars (trimmed.data(), end, number);

    if (error != std::errc() || stop != end || !std::isfinite (number))
        return std::nullopt;

    return number;
}

// Clamped in double first: a finite double beyond the float range has no float to convert to.
float onGrid (const juce::RangedAudioParameter& parameter, double number)
{
    const auto& range = parameter.getNormalisableRange();
    const auto limited = static_cast<float> (std::clamp (number, (double)range.start, (double)range.end));
    // The round trip through 0 to 1 snaps the value onto the range's step: for a percent parameter
    // 33.33 becomes 33.3, and for the tape choice 1.6 becomes 2.
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (limited));
}
} // namespace

std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    // The eight header bytes (magic word, then text length) must be followed by at least one byte,
    // and maxStateBytes caps the whole blob.
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > maxStateBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != kXmlMagic)
        return {};

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (length <= 0)
        return {};

    // One string for both the scan and the parser, so that they read the very same characters.
    const auto text = juce::String::fromUTF8 (bytes + 8, std::min (sizeInBytes - 8, length));

    // The depth check runs before parseXML, so a text nested too deeply is refused without being
    // parsed.
    if (!xmlNestsWithin (text, maxStateDepth))
        return {};

    return juce::parseXML (text);
}

void takeValuesFrom (const juce::XmlElement& xml, std::vector<StateValue>& values)
{
    for (const auto* child : xml.getChildIterator())
    {
        // Tags are matched in any letter case, as the root's type is.
        if (!child->getTagName().equalsIgnoreCase ("PARAM"))
            continue;

        const auto id = child->getStringAttribute ("id");
        const auto number = finiteNumber (child->getStringAttribute ("value"));

        if (!number.has_value())
            continue;

        // Ids are compared exactly, including case. A later PARAM with the same id overwrites an
        // earlier one.
        for (auto& entry : values)
            if (entry.parameter.getParameterID() == id)
                entry.value = onGrid (entry.parameter, *number);
    }
}

void replaceNonFiniteValues (juce::ValueTree& state, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    for (auto* parameter : parameters)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        auto child = state.getChildWithProperty ("id", ranged->getParameterID());
        const auto& value = child.getProperty ("value");

        // Only numeric properties are checked and a string value is left as it is, so a numeric
        // NaN or infinity is saved as the parameter's default instead.
        if (child.isValid() && (value.isDouble() || value.isInt()) && !std::isfinite ((double)value))
            child.setProperty ("value", ranged->convertFrom0to1 (ranged->getDefaultValue()), nullptr);
    }
}

juce::ValueTree canonicalTree (const juce::Identifier& type, const std::vector<StateValue>& values)
{
    std::vector<const StateValue*> byId;

    for (const auto& entry : values)
        byId.push_back (&entry);

    // Sorting by id gives the same child order whatever order the values came in: drive, mix,
    // tape, wear, wobble.
    std::sort (byId.begin(), byId.end(),
               [] (const StateValue* a, const StateValue* b)
               { return a->parameter.getParameterID().compare (b->parameter.getParameterID()) < 0; });

    juce::ValueTree tree (type);

    for (const auto* entry : byId)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", entry->parameter.getParameterID(), nullptr);
        child.setProperty ("value", entry->value, nullptr);
        tree.appendChild (child, nullptr);
    }

    return tree;
}
} // namespace veltostate

/*
 * Checks preset names against a short list of allowed characters, and moves a PresetMark into and
 * out of a state root's attributes, dropping any name that fails the check when it is read.
 */
#include "PresetMark.h"

namespace veltostate
{
namespace
{
bool isSafeCharacter (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || juce::String (" -_.,'&()+!#").containsChar (c);
}
} // namespace

bool isSafePresetName (const juce::String& name)
{
    // length() counts characters, not bytes.
    if (name.isEmpty() || name.length() > maxPresetNameLength)
        return false;

    if (name.startsWithChar (' ') || name.endsWithChar (' ') || name.startsWithChar ('.') || name.endsWithChar ('.'))
        return false;

    for (auto c : name)
        if (!isSafeCharacter (c))
            return false;

    return true;
}

void writePresetMark (juce::XmlElement& root, const PresetMark& mark)
{
    // An empty name writes nothing. changed is written only as "1" and never as "0", and reading
    // treats any other text as unchanged.
    if (mark.name.isEmpty())
        return;

    root.setAttribute (presetAttribute, mark.name);

    if (mark.changed)
        root.setAttribute (presetChangedAttribute, "1");
}

PresetMark readPresetMark (const juce::XmlElement& root)
{
    const auto name = root.getStringAttribute (presetAttribute);

    if (!isSafePresetName (name))
        return {};

    return {name, root.getStringAttribute (presetChangedAttribute) == "1"};
}
} // namespace veltostate

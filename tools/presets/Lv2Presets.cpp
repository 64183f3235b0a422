#include "Lv2Presets.h"

namespace lv2presets
{
namespace
{
juce::String slug (const juce::String& name)
{
    juce::String out;

    for (auto c : name.toLowerCase())
        out << (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128 ? juce::String::charToString (c) : "-");

    while (out.contains ("--"))
        out = out.replace ("--", "-");

    return out.trimCharactersAtStart ("-").trimCharactersAtEnd ("-");
}

// A Turtle string literal: quotes and backslashes escaped, no raw line breaks.
juce::String literal (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n").replace ("\r", "\\r") + "\"";
}

juce::String bankUri (const juce::String& pluginUri, const juce::String& group)
{
    return pluginUri + "/banks/" + slug (group);
}

const char* kPrefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                        "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                        "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                        "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";
} // namespace

juce::String presetUri (const juce::String& pluginUri, const juce::String& name)
{
    return pluginUri + "/presets/" + slug (name);
}

juce::String presetsTtl (const juce::String& pluginUri, const std::vector<Preset>& presets)
{
    juce::String out = kPrefixes;
    juce::StringArray groups;

    for (const auto& preset : presets)
        groups.addIfNotAlreadyThere (preset.group);

    for (const auto& group : groups)
        out << "\n<" << bankUri (pluginUri, group) << ">\n    a pset:Bank ;\n    rdfs:label " << literal (group)
            << " .\n";

    // JUCE's LV2 wrapper reads the state under the plug-in's URI followed by ":StateString", in
    // JUCE's own base64 form (the byte count, a dot, then six bits a character).
    for (const auto& preset : presets)
        out << "\n<" << presetUri (pluginUri, preset.name) << ">\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo <" << pluginUri << "> ;\n"
            << "    rdfs:label " << literal (preset.name) << " ;\n"
            << "    rdfs:comment " << literal (preset.description) << " ;\n"
            << "    pset:bank <" << bankUri (pluginUri, preset.group) << "> ;\n"
            << "    state:state [\n"
            << "        <" << pluginUri << ":StateString> " << literal (preset.state.toBase64Encoding()) << "\n"
            << "    ] .\n";

    return out;
}

juce::String manifestWithPresets (const juce::String& manifest, const juce::String& pluginUri,
                                  const std::vector<Preset>& presets)
{
    // JUCE writes one block per statement, separated by blank lines.
    juce::StringArray blocks{""};

    for (const auto& line : juce::StringArray::fromLines (manifest))
    {
        if (line.trim().isEmpty())
            blocks.add ({});
        else
            blocks.getReference (blocks.size() - 1) << line << "\n";
    }

    juce::String out;

    for (const auto& block : blocks)
        if (block.isNotEmpty() && !block.contains ("pset:Preset"))
            out << block << "\n";

    if (!out.contains ("@prefix pset:"))
        out = "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n" + out;

    for (const auto& preset : presets)
        out << "<" << presetUri (pluginUri, preset.name) << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
            << "\trdfs:seeAlso <presets.ttl> .\n\n";

    return out;
}
} // namespace lv2presets

#include "Vst3PresetFile.h"

namespace vst3preset
{
juce::MemoryBlock write (const juce::String& classId, const std::vector<Chunk>& chunks)
{
    jassert (classId.length() == 32);
    constexpr juce::int64 kHeaderSize = 48;

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (classId.toRawUTF8(), 32);

    juce::int64 listOffset = kHeaderSize;

    for (const auto& chunk : chunks)
        listOffset += (juce::int64)chunk.data.getSize();

    out.writeInt64 (listOffset);

    for (const auto& chunk : chunks)
        out.write (chunk.data.getData(), chunk.data.getSize());

    out.write ("List", 4);
    out.writeInt ((int)chunks.size());
    juce::int64 offset = kHeaderSize;

    for (const auto& chunk : chunks)
    {
        out.write (chunk.id, 4);
        out.writeInt64 (offset);
        out.writeInt64 ((juce::int64)chunk.data.getSize());
        offset += (juce::int64)chunk.data.getSize();
    }

    return out.getMemoryBlock();
}

juce::MemoryBlock metaInfo (const juce::String& presetName, const juce::String& pluginName,
                            const juce::String& pluginCategory)
{
    juce::XmlElement root ("MetaInfo");

    const std::pair<const char*, juce::String> attributes[]{{"MediaType", "VstPreset"},
                                                            {"PlugInName", pluginName},
                                                            {"PlugInCategory", pluginCategory},
                                                            {"Name", presetName}};

    for (const auto& [id, value] : attributes)
    {
        auto* attribute = root.createNewChildElement ("Attr");
        attribute->setAttribute ("id", id);
        attribute->setAttribute ("value", value);
        attribute->setAttribute ("type", "string");
        attribute->setAttribute ("flags", "writeProtected");
    }

    const auto text = root.toString();
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}
} // namespace vst3preset

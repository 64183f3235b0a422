// velto-presets: writes the factory library as VST3 preset files and as LV2 presets in the LV2
// bundle. Each preset's state is the one the processor itself saves after loading that preset.
#include "Lv2Presets.h"
#include "Vst3PresetFile.h"

#include "shell/FactoryPresets.h"
#include "shell/PluginProcessor.h"

#include <iostream>

namespace
{
// The component's class ID: JUCE's prefix words and the two four-character codes (Brnd, Vltx).
constexpr const char* kComponentClassId = "ABCDEF019182FAEB42726E64566C7478";
constexpr const char* kLv2Uri = "https://brindle-audio.com/plugins/velto";

std::vector<lv2presets::Preset> factoryStates()
{
    std::vector<lv2presets::Preset> presets;
    const auto table = veltopresets::factoryPresets();

    for (size_t i = 0; i < table.size(); ++i)
    {
        VeltoProcessor processor;
        processor.setCurrentProgram ((int)i);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        presets.push_back ({table[i].name, table[i].group, table[i].description, state});
    }

    return presets;
}

bool writeVst3 (const juce::File& folder, const std::vector<lv2presets::Preset>& presets)
{
    if (!folder.createDirectory())
        return false;

    for (const auto& preset : presets)
    {
        const auto file = vst3preset::write (
            kComponentClassId, {{"Comp", preset.state},
                                {"Info", vst3preset::metaInfo (preset.name, "Velto", "Fx|Modulation|Distortion")}});

        if (!folder.getChildFile (preset.name + ".vstpreset").replaceWithData (file.getData(), file.getSize()))
            return false;
    }

    return true;
}

bool writeLv2 (const juce::File& bundle, const std::vector<lv2presets::Preset>& presets)
{
    const auto manifestFile = bundle.getChildFile ("manifest.ttl");

    if (!manifestFile.existsAsFile())
        return false;

    const auto ttl = lv2presets::presetsTtl (kLv2Uri, presets);
    const auto manifest = lv2presets::manifestWithPresets (manifestFile.loadFileAsString(), kLv2Uri, presets);
    return bundle.getChildFile ("presets.ttl").replaceWithText (ttl) && manifestFile.replaceWithText (manifest);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto presets = factoryStates();

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);
        const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i + 1]);
        const auto ok = option == "--vst3"         ? writeVst3 (target, presets)
                        : option == "--lv2-bundle" ? writeLv2 (target, presets)
                                                   : false;

        if (!ok)
        {
            std::cerr << "velto-presets: could not write " << option << " " << target.getFullPathName() << "\n";
            return 1;
        }

        std::cout << "velto-presets: " << presets.size() << " presets in " << target.getFullPathName() << "\n";
    }

    if (argc < 3 || argc % 2 == 0)
    {
        std::cerr << "usage: velto-presets [--vst3 FOLDER] [--lv2-bundle Velto.lv2]\n";
        return 2;
    }

    return 0;
}

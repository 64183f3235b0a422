#include "PluginBundle.h"

std::unique_ptr<juce::AudioPluginFormat> PluginBundle::formatFor (const juce::File& bundle)
{
    if (bundle.hasFileExtension ("vst3"))
        return std::make_unique<juce::VST3PluginFormat>();

    if (bundle.hasFileExtension ("lv2"))
        return std::make_unique<juce::LV2PluginFormat>();

    return {};
}

PluginBundle PluginBundle::find (const juce::File& bundle)
{
    PluginBundle found;
    found.format = formatFor (bundle);
    const auto path = "'" + bundle.getFullPathName() + "'";

    if (found.format == nullptr)
    {
        found.error = path + " is neither a .vst3 nor an .lv2 bundle";
        return found;
    }

    const auto formatName = found.format->getName();

    if (!bundle.isDirectory())
    {
        found.error = "no " + formatName + " bundle at " + path;
        return found;
    }

    juce::OwnedArray<juce::PluginDescription> descriptions;
    found.format->findAllTypesForFile (descriptions, bundle.getFullPathName());

    if (descriptions.isEmpty())
    {
        // LV2 hosts load the first bundle of a plug-in URI they meet, and JUCE reads ~/.lv2 first.
        found.error = path + " holds no loadable " + formatName + " plug-in" +
                      (formatName == "LV2" ? " (or a bundle of the same plug-in in ~/.lv2 hides it)" : "");
        return found;
    }

    found.description.reset (descriptions.removeAndReturn (0));
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> PluginBundle::load (double sampleRate, int maxBlockSize,
                                                               juce::String& loadError) const
{
    if (description == nullptr)
    {
        loadError = error;
        return {};
    }

    return format->createInstanceFromDescription (*description, sampleRate, maxBlockSize, loadError);
}

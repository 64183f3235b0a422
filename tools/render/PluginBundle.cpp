#include "PluginBundle.h"

#include "BundleChecks.h"

#include <cstdlib>

std::unique_ptr<juce::AudioPluginFormat> PluginBundle::formatFor (const juce::File& bundle)
{
    if (bundle.hasFileExtension ("vst3"))
        return std::make_unique<juce::VST3PluginFormat>();

    if (bundle.hasFileExtension ("lv2"))
    {
        // JUCE's LV2 hosting (patched to honour LV2_PATH as lilv does) would otherwise read every
        // bundle in ~/.lv2 and the system folders first: an empty path leaves it the bundle it is
        // given, so another copy of the plug-in cannot stand in for it, nor a broken bundle break it.
        setenv ("LV2_PATH", "", 1);
        return std::make_unique<juce::LV2PluginFormat>();
    }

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

    found.error = bundleMetadataProblem (bundle);
    if (found.error.isNotEmpty())
        return found;

    juce::OwnedArray<juce::PluginDescription> descriptions;
    found.format->findAllTypesForFile (descriptions, bundle.getFullPathName());

    if (descriptions.isEmpty())
    {
        found.error = path + " holds no loadable " + formatName + " plug-in";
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

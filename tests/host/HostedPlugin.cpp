#include "HostedPlugin.h"

#include "PluginBundle.h"

namespace hostedvelto
{
namespace
{
juce::File bundleOrInstalledCopy (const char* variable, const juce::File& built)
{
    const auto installed = juce::SystemStats::getEnvironmentVariable (variable, {});
    return installed.isEmpty() ? built : juce::File (installed);
}
} // namespace

Format vst3()
{
    // The build hands over the shared object inside the bundle: Velto.vst3/Contents/<arch>-linux/Velto.so.
    const auto built = juce::File (VELTO_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    return {"VST3", bundleOrInstalledCopy ("VELTO_TEST_VST3_BUNDLE", built)};
}

Format lv2()
{
    return {"LV2", bundleOrInstalledCopy ("VELTO_TEST_LV2_BUNDLE", juce::File (VELTO_LV2_BUNDLE))};
}

std::unique_ptr<juce::PluginDescription> describe (const Format& format)
{
    return PluginBundle::find (format.bundle).description;
}

std::unique_ptr<juce::AudioPluginInstance> load (const Format& format, double sampleRate, int blockSize)
{
    juce::String error;
    return PluginBundle::find (format.bundle).load (sampleRate, blockSize, error);
}
} // namespace hostedvelto

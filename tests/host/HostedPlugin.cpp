#include "HostedPlugin.h"

#include "PluginBundle.h"

namespace hostedvelto
{
Format vst3()
{
    // The build hands over the shared object inside the bundle: Velto.vst3/Contents/<arch>-linux/Velto.so.
    return {"VST3", juce::File (VELTO_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory()};
}

Format lv2()
{
    return {"LV2", juce::File (VELTO_LV2_BUNDLE)};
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

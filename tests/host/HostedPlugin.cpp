#include "HostedPlugin.h"

namespace hostedvelto
{
juce::File bundle()
{
    // The build hands over the shared object inside the bundle: Velto.vst3/Contents/<arch>-linux/Velto.so.
    return juce::File (VELTO_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

std::unique_ptr<juce::PluginDescription> describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle().getFullPathName());

    if (found.size() != 1)
        return {};

    return std::unique_ptr<juce::PluginDescription> (found.removeAndReturn (0));
}

std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize)
{
    const auto description = describe();

    if (description == nullptr)
        return {};

    juce::VST3PluginFormat format;
    juce::String error;
    return format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
}
} // namespace hostedvelto

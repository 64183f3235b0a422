#include "PluginBlockProcessor.h"

#include "HostedState.h"
#include "InterruptCleanup.h"
#include "PluginBundle.h"

#include <optional>

namespace
{
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;

    return nullptr;
}

// The options live in the saved state, as root attributes a project carries only when they are on.
juce::String applyStudioOptions (juce::AudioPluginInstance& plugin, const brindle::StudioOptions& studio)
{
    if (!studio.alignDry && !studio.linkedWow)
        return {};

    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    if (const auto problem = switchOnStudioOptions (state, studio); problem.isNotEmpty())
        return problem;

    plugin.setStateInformation (state.getData(), (int)state.getSize());
    return {};
}

// Host parameters are normalised: percentages over 0…100, the tape index over its three steps.
juce::String applySettings (juce::AudioPluginInstance& plugin, const PluginSettings& settings)
{
    if (const auto problem = applyStudioOptions (plugin, settings.studio); problem.isNotEmpty())
        return problem;

    const std::pair<const char*, float> values[]{
        {veltoparam::wobble.name, settings.wobblePercent / 100.0f},
        {veltoparam::wear.name, settings.wearPercent / 100.0f},
        {veltoparam::mix.name, settings.mixPercent / 100.0f},
        {veltoparam::tape.name, (float)settings.tape / 2.0f},
        {veltoparam::drive.name, settings.drivePercent / 100.0f},
    };

    for (const auto& [name, normalised] : values)
    {
        auto* parameter = findParameter (plugin, name);

        if (parameter == nullptr)
            return juce::String ("the plug-in has no parameter '") + name + "'";

        parameter->setValueNotifyingHost (normalised);
    }

    return {};
}

bool useChannels (juce::AudioPluginInstance& plugin, int numChannels)
{
    const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return plugin.setBusesLayout (layout);
}
} // namespace

PluginBlockProcessor::Loaded PluginBlockProcessor::load (const juce::File& bundle, const PluginSettings& settings,
                                                         double sampleRate, int numChannels, int maxBlockSize)
{
    // JUCE's LV2 hosting keeps a folder of LV2's core bundles in the temporary folder for as
    // long as its format lives: an interrupt waits for the format to go, and the folder with it.
    std::optional<interruptcleanup::InterruptsHeld> interruptsHeld;
    if (bundle.hasFileExtension ("lv2"))
        interruptsHeld.emplace();

    const auto found = PluginBundle::find (bundle);
    juce::String error;
    auto instance = found.load (sampleRate, maxBlockSize, error);

    if (instance == nullptr)
        return {{}, found.description == nullptr ? error : "loading '" + bundle.getFullPathName() + "' failed: " + error};

    if (!useChannels (*instance, numChannels))
        return {{}, "the plug-in does not take " + juce::String (numChannels) + " channel(s)"};

    if (const auto problem = applySettings (*instance, settings); problem.isNotEmpty())
        return {{}, problem};

    return {std::unique_ptr<PluginBlockProcessor> (new PluginBlockProcessor (std::move (instance), bundle)), {}};
}

PluginBlockProcessor::PluginBlockProcessor (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::File& b)
    : plugin (std::move (instance)), bundle (b)
{
}

juce::String PluginBlockProcessor::getName() const
{
    const auto description = plugin->getPluginDescription();
    return plugin->getName() + " " + description.version + " (" + description.pluginFormatName + ", " +
           bundle.getFullPathName() + ")";
}

void PluginBlockProcessor::prepare (double sampleRate, int, int maxBlockSize)
{
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (sampleRate, maxBlockSize);
}

void PluginBlockProcessor::process (juce::AudioBuffer<float>& block)
{
    plugin->processBlock (block, noMidi);
}

int PluginBlockProcessor::latencySamples() const
{
    return plugin->getLatencySamples();
}

juce::File defaultPluginBundleAmong (const juce::File& built, const juce::Array<juce::File>& vst3Folders)
{
    if (built.isDirectory() || vst3Folders.isEmpty())
        return built;

    for (const auto& folder : vst3Folders)
        if (folder.getChildFile ("Velto.vst3").isDirectory())
            return folder.getChildFile ("Velto.vst3");

    return vst3Folders.getFirst().getChildFile ("Velto.vst3");
}

juce::File defaultPluginBundle()
{
    // The build passes the shared object inside the bundle: Velto.vst3/Contents/<arch>-linux/Velto.so.
    const auto built =
        juce::File (VELTO_BUILT_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    // The VST3 folders of Linux, in the order hosts search them.
    return defaultPluginBundleAmong (
        built, {juce::File ("~/.vst3"), juce::File ("/usr/lib/vst3"), juce::File ("/usr/local/lib/vst3")});
}

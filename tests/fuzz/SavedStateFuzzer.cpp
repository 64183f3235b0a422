// Any bytes a host or a damaged project hands to setStateInformation: the plug-in must not crash,
// and the state it then saves must restore to itself.
#include "FuzzTarget.h"
#include "PluginProcessor.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace
{
// Created once and never destroyed: libFuzzer ends the run with exit(), and tearing these down
// among JUCE's own static objects would free JUCE's shutdown list twice.
VeltoProcessor& processor()
{
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI;
    static auto* instance = new VeltoProcessor;
    juce::ignoreUnused (initialiser);
    return *instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX)
        return 0;

    auto& plugin = processor();
    plugin.setStateInformation (data, (int)size);
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);

    plugin.setStateInformation (saved.getData(), (int)saved.getSize());
    juce::MemoryBlock savedAgain;
    plugin.getStateInformation (savedAgain);
    if (savedAgain != saved)
        std::abort();
    return 0;
}

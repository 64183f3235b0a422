// Any bytes a host or a damaged project hands over as a saved state, through both doors: the
// processor's setStateInformation, and the VST3 wrapper's setState, which reads JUCE's own trailer
// (bypass flag) off the end first. The plug-in must not crash, and the state it then saves must
// restore to itself.
#include "FuzzTarget.h"
#include "PluginProcessor.h"
#include "Vst3MemoryStream.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

// JUCE's VST3 wrapper, compiled into this target, as a host finds it in the bundle.
extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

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

Steinberg::Vst::IComponent& component()
{
    static auto* instance = []
    {
        auto* factory = GetPluginFactory();
        Steinberg::PClassInfo info{}; // class 0 is the audio component
        void* object = nullptr;

        if (factory->getClassInfo (0, &info) != Steinberg::kResultOk ||
            factory->createInstance (info.cid, Steinberg::Vst::IComponent_iid, &object) != Steinberg::kResultOk)
            std::abort();

        factory->release();
        auto* created = static_cast<Steinberg::Vst::IComponent*> (object);
        created->initialize (nullptr);
        return created;
    }();

    return *instance;
}

void throughTheProcessor (const std::uint8_t* data, std::size_t size)
{
    auto& plugin = processor();
    plugin.setStateInformation (data, (int)size);
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);

    plugin.setStateInformation (saved.getData(), (int)saved.getSize());
    juce::MemoryBlock savedAgain;
    plugin.getStateInformation (savedAgain);
    if (savedAgain != saved)
        std::abort();
}

std::string savedByTheWrapper()
{
    rawvst3::MemoryStream out;
    component().getState (&out);
    return out.data;
}

void throughTheWrapper (const std::uint8_t* data, std::size_t size)
{
    rawvst3::MemoryStream in (std::string (reinterpret_cast<const char*> (data), size));
    component().setState (&in);
    const auto saved = savedByTheWrapper();

    rawvst3::MemoryStream again (saved);
    if (component().setState (&again) != Steinberg::kResultTrue || savedByTheWrapper() != saved)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX)
        return 0;

    throughTheProcessor (data, size);
    throughTheWrapper (data, size);
    return 0;
}

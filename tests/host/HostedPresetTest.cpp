#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "MessagePump.h"

#include "shell/FactoryPresets.h"

#include <map>

// The factory library as a DAW meets it through JUCE's VST3 hosting: the program list, a program
// change that reaches the host as edits inside gestures, and the .vstpreset files the build writes,
// read by the VST3 SDK's own preset reader inside JUCE.
namespace
{
using veltopresets::factoryPresets;

const juce::File kPresetFolder{VELTO_VST3_PRESET_DIR};
const char* const kNames[]{"Wobble", "Wear", "Mix", "Tape Type", "Drive"};

std::unique_ptr<juce::AudioPluginInstance> loadVst3()
{
    return hostedvelto::load (hostedvelto::vst3(), 48000.0, 512);
}

juce::AudioProcessorParameter* named (juce::AudioPluginInstance& plugin, const char* name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            return p;

    return nullptr;
}

// The normalised values the table's settings have.
std::array<float, 5> normalised (const veltopresets::PresetValues& v)
{
    return {v.wobble / 100.0f, v.wear / 100.0f, v.mix / 100.0f, (float)v.tape / 2.0f, v.drive / 100.0f};
}

void expectTableValues (juce::AudioPluginInstance& plugin, const veltopresets::PresetValues& values)
{
    const auto expected = normalised (values);

    for (size_t i = 0; i < 5; ++i)
    {
        auto* p = named (plugin, kNames[i]);
        ASSERT_NE (p, nullptr) << kNames[i];
        EXPECT_NEAR (p->getValue(), expected[i], 1.0e-4) << kNames[i];
    }
}

// A host loading a .vstpreset: JUCE hands the file to the VST3 SDK's preset reader, which checks
// the class ID and gives the component its state.
bool setPreset (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        explicit Visitor (const juce::MemoryBlock& f) : data (f) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (data); }
        const juce::MemoryBlock& data;
        bool loaded = false;
    } visitor (file);

    plugin.getExtensions (visitor);
    return visitor.loaded;
}

// What the host records from a plug-in's parameters.
struct Recorder final : juce::AudioProcessorParameter::Listener
{
    std::map<juce::String, int> begins, ends, changes;

    void parameterValueChanged (int index, float) override { ++changes[name (index)]; }
    void parameterGestureChanged (int index, bool starting) override { ++(starting ? begins : ends)[name (index)]; }

    juce::String name (int index) const { return plugin->getParameters()[index]->getName (64); }

    juce::AudioPluginInstance* plugin = nullptr;
};
} // namespace

TEST (HostedPresets, TheProgramListIsTheFactoryLibrary)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), (int)factoryPresets().size());

    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        EXPECT_EQ (plugin->getProgramName (i), factoryPresets()[(size_t)i].name);
}

TEST (HostedPresets, AProgramChangeReachesTheHostAsEditsInsideGestures)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    Recorder recorder;
    recorder.plugin = plugin.get();

    for (auto* p : plugin->getParameters())
        p->addListener (&recorder);

    const auto index = 6;
    const auto& preset = factoryPresets()[index];
    plugin->setCurrentProgram (index);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return recorder.ends.size() >= 5; })) << "no gestures came back";
    pumpMessagesFor (100);

    for (const auto* name : kNames)
    {
        EXPECT_EQ (recorder.begins[name], 1) << name;
        EXPECT_EQ (recorder.ends[name], 1) << name;
        EXPECT_GE (recorder.changes[name], 1) << name;
    }

    expectTableValues (*plugin, preset.values);
    EXPECT_EQ (plugin->getCurrentProgram(), index);

    for (auto* p : plugin->getParameters())
        p->removeListener (&recorder);
}

TEST (HostedPresets, TheBuildWritesOneVstPresetPerFactoryPreset)
{
    const auto files = kPresetFolder.findChildFiles (juce::File::findFiles, false, "*.vstpreset");
    EXPECT_EQ (files.size(), (int)factoryPresets().size()) << kPresetFolder.getFullPathName();

    for (const auto& preset : factoryPresets())
        EXPECT_TRUE (kPresetFolder.getChildFile (juce::String (preset.name) + ".vstpreset").existsAsFile())
            << preset.name;
}

class VstPresetFile : public testing::TestWithParam<int>
{
};

TEST_P (VstPresetFile, RestoresTheTableValuesThroughTheSdkReader)
{
    const auto& preset = factoryPresets()[(size_t)GetParam()];
    juce::MemoryBlock data;
    ASSERT_TRUE (kPresetFolder.getChildFile (juce::String (preset.name) + ".vstpreset").loadFileAsData (data));
    ASSERT_GT (data.getSize(), 48u);
    EXPECT_EQ (juce::String (static_cast<const char*> (data.getData()), 4), "VST3");

    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (setPreset (*plugin, data));
    pumpMessagesFor (50);
    expectTableValues (*plugin, preset.values);
}

INSTANTIATE_TEST_SUITE_P (EveryPreset, VstPresetFile, testing::Range (0, (int)factoryPresets().size()));

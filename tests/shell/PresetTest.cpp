#include <gtest/gtest.h>

#include "FactoryPresets.h"
#include "PluginProcessor.h"

#include <set>
#include <vector>

namespace
{
using veltopresets::factoryPresets;

float raw (VeltoProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

void expectValues (VeltoProcessor& processor, const veltopresets::PresetValues& v)
{
    EXPECT_FLOAT_EQ (raw (processor, "wobble"), v.wobble);
    EXPECT_FLOAT_EQ (raw (processor, "wear"), v.wear);
    EXPECT_FLOAT_EQ (raw (processor, "mix"), v.mix);
    EXPECT_FLOAT_EQ (raw (processor, "tape"), (float)v.tape);
    EXPECT_FLOAT_EQ (raw (processor, "drive"), v.drive);
}

std::unique_ptr<juce::XmlElement> savedXml (VeltoProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int)blob.getSize());
}

void turn (VeltoProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// What a host hears from the processor, in order.
struct HostEar final : juce::AudioProcessorListener
{
    std::vector<juce::String> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.push_back ("set " + juce::String (index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + juce::String (index));
    }
};
} // namespace

TEST (FactoryPresets, AreAGroupedLibraryOfDistinctSafeNames)
{
    const auto presets = factoryPresets();
    ASSERT_GE (presets.size(), 12u);

    std::set<juce::String> names;
    std::set<juce::String> groups;

    for (const auto& preset : presets)
    {
        EXPECT_TRUE (veltostate::isSafePresetName (preset.name)) << preset.name;
        EXPECT_TRUE (names.insert (preset.name).second) << preset.name;
        EXPECT_GT (juce::String (preset.description).length(), 20) << preset.name;
        groups.insert (preset.group);
    }

    EXPECT_GE (groups.size(), 3u);
    // A fresh instance is program 0, so program 0 must be what a fresh instance holds.
    VeltoProcessor fresh;
    expectValues (fresh, presets[0].values);
}

class FactoryProgram : public testing::TestWithParam<int>
{
};

TEST_P (FactoryProgram, IsWhatTheHostsProgramListLoads)
{
    const auto index = GetParam();
    const auto& preset = factoryPresets()[(size_t)index];
    VeltoProcessor processor;
    ASSERT_EQ (processor.getNumPrograms(), (int)factoryPresets().size());
    EXPECT_EQ (processor.getProgramName (index), preset.name);

    turn (processor, "wear", 99.0f);
    processor.setCurrentProgram (index);

    expectValues (processor, preset.values);
    EXPECT_EQ (processor.getCurrentProgram(), index);
    EXPECT_EQ (processor.currentPreset.name(), preset.name);
    EXPECT_FALSE (processor.currentPreset.isChanged());
}

INSTANTIATE_TEST_SUITE_P (EveryPreset, FactoryProgram, testing::Range (0, (int)factoryPresets().size()));

TEST (FactoryPrograms, OutOfRangeIndexesChangeNothing)
{
    VeltoProcessor processor;

    for (const auto index : {-1, (int)factoryPresets().size(), 1000})
    {
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getProgramName (index), "");
    }

    EXPECT_EQ (processor.currentPreset.name(), "");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST (PresetLoading, TellsTheHostEveryParameterInsideItsOwnGesture)
{
    VeltoProcessor processor;
    HostEar ear;
    processor.addListener (&ear);
    processor.setCurrentProgram (1);
    processor.removeListener (&ear);

    std::vector<juce::String> expected;

    for (int index = 0; index < 5; ++index)
        for (const auto* step : {"begin ", "set ", "end "})
            expected.push_back (step + juce::String (index));

    EXPECT_EQ (ear.events, expected);
}

TEST (PresetState, IsWrittenOnlyOnceAPresetWasChosen)
{
    VeltoProcessor processor;
    auto fresh = savedXml (processor);
    EXPECT_EQ (fresh->getNumAttributes(), 0);

    processor.setCurrentProgram (1);
    auto loaded = savedXml (processor);
    EXPECT_EQ (loaded->getStringAttribute ("preset"), factoryPresets()[1].name);
    EXPECT_FALSE (loaded->hasAttribute ("presetChanged"));

    turn (processor, "drive", 55.0f);
    EXPECT_TRUE (processor.currentPreset.isChanged());
    EXPECT_EQ (savedXml (processor)->getStringAttribute ("presetChanged"), "1");

    // Back on the preset's own value, the settings are the preset again.
    turn (processor, "drive", factoryPresets()[1].values.drive);
    EXPECT_FALSE (processor.currentPreset.isChanged());
}

TEST (PresetState, TravelsWithTheSavedStateAndRestoresToTheSameBytes)
{
    VeltoProcessor source;
    source.setCurrentProgram (3);
    turn (source, "wobble", 70.0f);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    VeltoProcessor target;
    target.setStateInformation (blob.getData(), (int)blob.getSize());
    EXPECT_EQ (target.currentPreset.name(), factoryPresets()[3].name);
    EXPECT_TRUE (target.currentPreset.isChanged());
    EXPECT_EQ (target.getCurrentProgram(), 3);

    juce::MemoryBlock again;
    target.getStateInformation (again);
    EXPECT_EQ (again, blob);

    // A project saved before any preset existed forgets the preset again.
    VeltoProcessor plain;
    juce::MemoryBlock plainBlob;
    plain.getStateInformation (plainBlob);
    target.setStateInformation (plainBlob.getData(), (int)plainBlob.getSize());
    EXPECT_EQ (target.currentPreset.name(), "");
    target.getStateInformation (again);
    EXPECT_EQ (again, plainBlob);
}

struct MarkCase
{
    const char* name;
    juce::String attribute;
    juce::String expected; // empty: ignored
};

class PresetMarkReader : public testing::TestWithParam<MarkCase>
{
};

TEST_P (PresetMarkReader, AcceptsOnlyShortSafeNames)
{
    juce::XmlElement root ("PARAMS");
    root.setAttribute ("preset", GetParam().attribute);
    root.setAttribute ("presetChanged", "1");
    const auto mark = veltostate::readPresetMark (root);
    EXPECT_EQ (mark.name, GetParam().expected);
    EXPECT_EQ (mark.changed, GetParam().expected.isNotEmpty());
}

INSTANTIATE_TEST_SUITE_P (Names, PresetMarkReader,
                          testing::Values (MarkCase{"plain", "Studio Metal", "Studio Metal"},
                                           MarkCase{"punctuated", "Take #2 (dub), A&B", "Take #2 (dub), A&B"},
                                           MarkCase{"longest", juce::String::repeatedString ("x", 64),
                                                    juce::String::repeatedString ("x", 64)},
                                           MarkCase{"tooLong", juce::String::repeatedString ("x", 65), ""},
                                           MarkCase{"empty", "", ""}, MarkCase{"path", "../../etc/passwd", ""},
                                           MarkCase{"backslash", "a\\b", ""}, MarkCase{"newline", "a\nb", ""},
                                           MarkCase{"escape", juce::String::charToString (27) + "[2J", ""},
                                           MarkCase{"markup", "<b>", ""}, MarkCase{"quote", "say \"hi\"", ""},
                                           MarkCase{"leadingSpace", " x", ""}, MarkCase{"hidden", ".x", ""}),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST (PresetState, AnUnsafeNameInAStateIsDroppedAndTheValuesStillLoad)
{
    const juce::String text = "<PARAMS preset=\"a/b\"><PARAM id=\"wobble\" value=\"61.0\"/></PARAMS>";
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), blob);

    VeltoProcessor processor;
    processor.setStateInformation (blob.getData(), (int)blob.getSize());
    EXPECT_FLOAT_EQ (raw (processor, "wobble"), 61.0f);
    EXPECT_EQ (processor.currentPreset.name(), "");
    EXPECT_EQ (savedXml (processor)->getNumAttributes(), 0);
}

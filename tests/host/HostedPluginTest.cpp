#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "Velto.h"

#include <cmath>

namespace
{
constexpr int kBlockSize = 512;

enum ParameterIndex
{
    wobble,
    wear,
    mix,
    tape,
    drive,
    bypass,
};

juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& plugin, int index)
{
    return *plugin.getParameters()[index];
}

void setNormalised (juce::AudioPluginInstance& plugin, int index, float value)
{
    parameter (plugin, index).setValueNotifyingHost (value);
}

void fillSignal (juce::AudioBuffer<float>& buffer, int offset)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.6f * std::sin (0.021f * (float)(offset + i) * (float)(c + 1)));
}

// A bare engine with the controls the processor derives from the default percentages.
brindle::Velto engineAtDefaults()
{
    brindle::Velto engine;
    engine.wobble = 0.01f * 25.0f;
    engine.wear = 0.01f * 30.0f;
    engine.mix = 0.01f * 100.0f;
    engine.drive = 0.0f;
    engine.tape = 0;
    return engine;
}

// The engine run directly, under the same floating-point mode the processor sets.
void processReference (brindle::Velto& engine, juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedNoDenormals noDenormals;
    engine.process (buffer.getWritePointer (0), buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                    buffer.getNumSamples());
}

void expectSameSamples (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, int block)
{
    for (int c = 0; c < expected.getNumChannels(); ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i))
                << "block " << block << " channel " << c << " sample " << i;
}
} // namespace

TEST (HostedVelto, DescribesItselfToTheHost)
{
    const auto description = hostedvelto::describe();
    ASSERT_NE (description, nullptr) << hostedvelto::bundle().getFullPathName();

    EXPECT_EQ (description->name, "Velto");
    EXPECT_EQ (description->manufacturerName, "Brindle");
    EXPECT_EQ (description->version, "1.0.0");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_EQ (description->category, "Fx|Modulation|Distortion");
    EXPECT_FALSE (description->isInstrument);

    auto plugin = hostedvelto::load (48000.0, kBlockSize);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Velto");
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 0.05, 1.0e-9);
}

namespace
{
struct ExpectedParameter
{
    const char* name;
    const char* label;
    float defaultValue;
    const char* defaultText;
    const char* minimumText;
    const char* middleText;
    const char* maximumText;
};

constexpr ExpectedParameter kParameters[]{
    {"Wobble", "%", 0.25f, "25 %", "0 %", "50 %", "100 %"},
    {"Wear", "%", 0.3f, "30 %", "0 %", "50 %", "100 %"},
    {"Mix", "%", 1.0f, "100 %", "0 %", "50 %", "100 %"},
    {"Tape Type", "", 0.0f, "Ferric", "Ferric", "Chrome", "Metal"},
    {"Drive", "%", 0.0f, "0 %", "0 %", "50 %", "100 %"},
};
} // namespace

TEST (HostedVelto, ListsFiveParametersThenBypass)
{
    auto plugin = hostedvelto::load (48000.0, kBlockSize);
    ASSERT_NE (plugin, nullptr);

    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 6);

    for (int i = 0; i < 5; ++i)
    {
        const auto& expected = kParameters[i];
        auto& p = *parameters[i];
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (p.getName (64), expected.name);
        EXPECT_EQ (p.getLabel(), expected.label);
        EXPECT_NEAR (p.getDefaultValue(), expected.defaultValue, 1.0e-6);
        EXPECT_NEAR (p.getValue(), expected.defaultValue, 1.0e-6);
        EXPECT_EQ (p.getCurrentValueAsText(), expected.defaultText);
        EXPECT_EQ (p.getText (0.0f, 64), expected.minimumText);
        EXPECT_EQ (p.getText (0.5f, 64), expected.middleText);
        EXPECT_EQ (p.getText (1.0f, 64), expected.maximumText);
        EXPECT_TRUE (p.isAutomatable());
    }

    EXPECT_TRUE (parameters[tape]->isDiscrete());
    EXPECT_EQ (parameters[tape]->getNumSteps(), 3);
    EXPECT_FALSE (parameters[wobble]->isDiscrete());

    EXPECT_EQ (parameters[bypass]->getName (64), "Bypass");
    EXPECT_EQ (plugin->getBypassParameter(), parameters[bypass]);
    EXPECT_EQ (parameters[bypass]->getDefaultValue(), 0.0f);
}

class HostedAudio : public testing::TestWithParam<double>
{
};

TEST_P (HostedAudio, MatchesTheEngineSampleForSample)
{
    const auto sampleRate = GetParam();
    auto plugin = hostedvelto::load (sampleRate, kBlockSize);
    ASSERT_NE (plugin, nullptr);

    setNormalised (*plugin, tape, 1.0f);
    setNormalised (*plugin, drive, 0.5f);
    setNormalised (*plugin, wobble, 0.0f);
    plugin->prepareToPlay (sampleRate, kBlockSize);

    auto engine = engineAtDefaults();
    engine.prepare (sampleRate);
    engine.tape = 2;
    engine.drive = 0.01f * 50.0f;
    engine.wobble = 0.0f;

    juce::AudioBuffer<float> hosted (2, kBlockSize);
    juce::AudioBuffer<float> reference (2, kBlockSize);
    juce::MidiBuffer midi;
    double energy = 0.0;

    for (int block = 0; block < 40; ++block)
    {
        fillSignal (hosted, block * kBlockSize);
        reference.makeCopyOf (hosted);

        plugin->processBlock (hosted, midi);
        processReference (engine, reference);

        expectSameSamples (hosted, reference, block);
        energy += hosted.getRMSLevel (0, 0, kBlockSize);
    }

    EXPECT_GT (energy, 0.0);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (HostedVelto, HostedAudio, testing::Values (44100.0, 48000.0, 96000.0),
                          [] (const auto& testInfo) { return std::to_string ((int)testInfo.param) + "Hz"; });

TEST (HostedVelto, RunsMonoTracksThroughOneEngineChannel)
{
    auto plugin = hostedvelto::load (44100.0, kBlockSize);
    ASSERT_NE (plugin, nullptr);

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (plugin->setBusesLayout (mono));
    plugin->prepareToPlay (44100.0, kBlockSize);

    auto engine = engineAtDefaults();
    engine.prepare (44100.0);

    juce::AudioBuffer<float> hosted (1, kBlockSize);
    juce::AudioBuffer<float> reference (1, kBlockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 10; ++block)
    {
        fillSignal (hosted, block * kBlockSize);
        reference.makeCopyOf (hosted);
        plugin->processBlock (hosted, midi);
        processReference (engine, reference);
        expectSameSamples (hosted, reference, block);
    }
}

TEST (HostedVelto, RefusesMismatchedLayouts)
{
    auto plugin = hostedvelto::load (48000.0, kBlockSize);
    ASSERT_NE (plugin, nullptr);

    const std::pair<juce::AudioChannelSet, juce::AudioChannelSet> refused[]{
        {juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()},
        {juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono()},
        {juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1()},
    };

    for (const auto& [input, output] : refused)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        EXPECT_FALSE (plugin->setBusesLayout (layout)) << input.getDescription() << " -> " << output.getDescription();
    }

    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
}

TEST (HostedVelto, BypassPassesAudioThroughUnchanged)
{
    auto plugin = hostedvelto::load (48000.0, kBlockSize);
    ASSERT_NE (plugin, nullptr);
    setNormalised (*plugin, bypass, 1.0f);
    plugin->prepareToPlay (48000.0, kBlockSize);

    juce::AudioBuffer<float> buffer (2, kBlockSize);
    juce::AudioBuffer<float> original (2, kBlockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        fillSignal (buffer, block * kBlockSize);
        original.makeCopyOf (buffer);
        plugin->processBlock (buffer, midi);
        expectSameSamples (buffer, original, block);
    }
}

namespace
{
struct Setting
{
    float wobble, wear, mix, tape, drive;
};

void apply (juce::AudioPluginInstance& plugin, const Setting& s)
{
    setNormalised (plugin, wobble, s.wobble);
    setNormalised (plugin, wear, s.wear);
    setNormalised (plugin, mix, s.mix);
    setNormalised (plugin, tape, s.tape);
    setNormalised (plugin, drive, s.drive);
}

void runOneBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    fillSignal (buffer, 0);
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}

void expectTexts (juce::AudioPluginInstance& plugin, const juce::StringArray& texts)
{
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ (parameter (plugin, i).getCurrentValueAsText(), texts[i]) << "parameter " << i;
}

const juce::StringArray kSavedTexts{"60 %", "70 %", "40 %", "Metal", "90 %"};
} // namespace

TEST (HostedVelto, RoundTripsItsStateThroughTheHost)
{
    auto plugin = hostedvelto::load (48000.0, kBlockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, kBlockSize);

    apply (*plugin, {0.6f, 0.7f, 0.4f, 1.0f, 0.9f});
    runOneBlock (*plugin);
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    apply (*plugin, {0.1f, 0.0f, 1.0f, 0.5f, 0.2f});
    runOneBlock (*plugin);
    expectTexts (*plugin, {"10 %", "0 %", "100 %", "Chrome", "20 %"});

    plugin->setStateInformation (saved.getData(), (int)saved.getSize());
    expectTexts (*plugin, kSavedTexts);

    juce::MemoryBlock savedAgain;
    plugin->getStateInformation (savedAgain);
    EXPECT_EQ (savedAgain, saved);

    // A project reopened later: a fresh instance gets the stored state before it ever plays.
    auto reopened = hostedvelto::load (44100.0, kBlockSize);
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (saved.getData(), (int)saved.getSize());
    expectTexts (*reopened, kSavedTexts);
}

TEST (HostedVelto, OffersAnEditor)
{
    auto plugin = hostedvelto::load (48000.0, kBlockSize);
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->hasEditor());

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display to open the editor on";

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 0);
    EXPECT_GT (editor->getHeight(), 0);
}

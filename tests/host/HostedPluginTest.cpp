#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "HostedState.h"
#include "MessagePump.h"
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

// Hosts list a plug-in's parameters in their own order (an LV2 host has no order to go by), so
// parameters are found by the names the processor gives them.
const char* const kNames[]{"Wobble", "Wear", "Mix", "Tape Type", "Drive"};

juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& plugin, int index)
{
    if (index == bypass)
        return *plugin.getBypassParameter();

    for (auto* p : plugin.getParameters())
        if (p->getName (64) == kNames[index])
            return *p;

    ADD_FAILURE() << "no parameter named " << kNames[index];
    return *plugin.getBypassParameter();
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
    engine.controls.wobble = 0.01f * 25.0f;
    engine.controls.wear = 0.01f * 30.0f;
    engine.controls.mix = 0.01f * 100.0f;
    engine.controls.drive = 0.0f;
    engine.controls.tape = 0;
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

// What each format's host sees of the one processor. VST3 hosts list the parameters in the
// processor's order and know the tail; an LV2 host identifies each parameter by a URI made from its
// ID and learns nothing of the tail or the version through JUCE's LV2 hosting.
struct FormatCase
{
    hostedvelto::Format (*format)();
    const char* category;
    const char* version;
    double tailSeconds;
    bool listsParametersInOrder;
    const char* parameterUriPrefix; // none: the format has no parameter URIs
    const char* percentSuffix;      // LV2 hosts show plain numbers: the TTL carries no unit
    bool takesMono;                 // an LV2's ports are fixed: the stereo pair it declares
    bool hasProgramParameter;       // JUCE's VST3 wrapper offers the factory programs as one more parameter
};

const FormatCase kFormats[]{
    {hostedvelto::vst3, "Fx|Modulation|Distortion", "1.0.0", 0.05, true, nullptr, " %", true, true},
    {hostedvelto::lv2, "Plugin", "", 0.0, false, "des:https://brindle-audio.com/plugins/velto:", "", false, false},
};

void PrintTo (const FormatCase& c, std::ostream* os)
{
    *os << c.format().name;
}

std::string formatName (const FormatCase& c)
{
    return c.format().name.toStdString();
}

class Hosted : public testing::TestWithParam<FormatCase>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate)
    {
        return hostedvelto::load (GetParam().format(), sampleRate, kBlockSize);
    }
};
} // namespace

TEST_P (Hosted, DescribesItselfToTheHost)
{
    const auto format = GetParam().format();
    const auto description = hostedvelto::describe (format);
    ASSERT_NE (description, nullptr) << format.bundle.getFullPathName();

    EXPECT_EQ (description->name, "Velto");
    EXPECT_EQ (description->manufacturerName, "Brindle");
    EXPECT_EQ (description->version, GetParam().version);
    EXPECT_EQ (description->pluginFormatName, format.name);
    EXPECT_EQ (description->category, GetParam().category);
    EXPECT_FALSE (description->isInstrument);

    auto plugin = load (48000.0);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Velto");
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_NEAR (plugin->getTailLengthSeconds(), GetParam().tailSeconds, 1.0e-9);
}

namespace
{
struct ExpectedParameter
{
    const char* id;
    bool isPercentage;
    float defaultValue;
    const char* defaultText;
    const char* minimumText;
    const char* middleText;
    const char* maximumText;
};

constexpr ExpectedParameter kParameters[]{
    {"wobble", true, 0.25f, "25", "0", "50", "100"}, {"wear", true, 0.3f, "30", "0", "50", "100"},
    {"mix", true, 1.0f, "100", "0", "50", "100"},    {"tape", false, 0.0f, "Ferric", "Ferric", "Chrome", "Metal"},
    {"drive", true, 0.0f, "0", "0", "50", "100"},
};
} // namespace

TEST_P (Hosted, PublishesFiveParametersAndBypass)
{
    auto plugin = load (48000.0);
    ASSERT_NE (plugin, nullptr);

    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), GetParam().hasProgramParameter ? 7 : 6);

    for (int i = 0; i < 5; ++i)
    {
        const auto& expected = kParameters[i];
        auto& p = parameter (*plugin, i);
        SCOPED_TRACE (kNames[i]);

        const juce::String suffix = expected.isPercentage ? GetParam().percentSuffix : "";
        EXPECT_EQ (p.getLabel(), suffix.trim());
        EXPECT_NEAR (p.getDefaultValue(), expected.defaultValue, 1.0e-6);
        EXPECT_NEAR (p.getValue(), expected.defaultValue, 1.0e-6);
        EXPECT_EQ (p.getCurrentValueAsText(), expected.defaultText + suffix);
        EXPECT_EQ (p.getText (0.0f, 64), expected.minimumText + suffix);
        EXPECT_EQ (p.getText (0.5f, 64), expected.middleText + suffix);
        EXPECT_EQ (p.getText (1.0f, 64), expected.maximumText + suffix);
        EXPECT_TRUE (p.isAutomatable());

        if (GetParam().listsParametersInOrder)
            EXPECT_EQ (parameters[i], &p);

        if (const auto* prefix = GetParam().parameterUriPrefix)
        {
            auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&p);
            ASSERT_NE (hosted, nullptr);
            EXPECT_EQ (hosted->getParameterID(), juce::String (prefix) + expected.id);
        }
    }

    EXPECT_TRUE (parameter (*plugin, tape).isDiscrete());
    EXPECT_EQ (parameter (*plugin, tape).getNumSteps(), 3);
    EXPECT_FALSE (parameter (*plugin, wobble).isDiscrete());

    auto* bypassParameter = plugin->getBypassParameter();
    ASSERT_NE (bypassParameter, nullptr);
    EXPECT_TRUE (parameters.contains (bypassParameter));
    EXPECT_EQ (bypassParameter->getName (64), "Bypass");
    EXPECT_EQ (bypassParameter->getDefaultValue(), 0.0f);

    if (GetParam().listsParametersInOrder)
        EXPECT_EQ (parameters[bypass], bypassParameter);
}

class HostedAudio : public testing::TestWithParam<std::tuple<FormatCase, double>>
{
};

TEST_P (HostedAudio, MatchesTheEngineSampleForSample)
{
    const auto& [format, sampleRate] = GetParam();
    auto plugin = hostedvelto::load (format.format(), sampleRate, kBlockSize);
    ASSERT_NE (plugin, nullptr);

    setNormalised (*plugin, tape, 1.0f);
    setNormalised (*plugin, drive, 0.5f);
    setNormalised (*plugin, wobble, 0.0f);
    plugin->prepareToPlay (sampleRate, kBlockSize);

    auto engine = engineAtDefaults();
    engine.prepare (sampleRate);
    engine.controls.tape = 2;
    engine.controls.drive = 0.01f * 50.0f;
    engine.controls.wobble = 0.0f;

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

INSTANTIATE_TEST_SUITE_P (HostedVelto, HostedAudio,
                          testing::Combine (testing::ValuesIn (kFormats), testing::Values (44100.0, 48000.0, 96000.0)),
                          [] (const auto& testInfo)
                          {
                              return formatName (std::get<0> (testInfo.param)) + "At" +
                                     std::to_string ((int)std::get<1> (testInfo.param)) + "Hz";
                          });

TEST_P (Hosted, RunsMonoTracksThroughOneEngineChannel)
{
    auto plugin = load (44100.0);
    ASSERT_NE (plugin, nullptr);

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_EQ (plugin->setBusesLayout (mono), GetParam().takesMono);

    if (!GetParam().takesMono)
        GTEST_SKIP() << "the format's ports are the stereo pair only";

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

TEST_P (Hosted, RefusesMismatchedLayouts)
{
    auto plugin = load (48000.0);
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

TEST_P (Hosted, BypassPassesAudioThroughUnchanged)
{
    auto plugin = load (48000.0);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, kBlockSize);
    setNormalised (*plugin, bypass, 1.0f);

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

void expectTexts (juce::AudioPluginInstance& plugin, const juce::StringArray& texts, const juce::String& percentSuffix)
{
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ (parameter (plugin, i).getCurrentValueAsText(), texts[i] + (i == tape ? "" : percentSuffix))
            << kNames[i];
}

const juce::StringArray kSavedTexts{"60", "70", "40", "Metal", "90"};
} // namespace

TEST_P (Hosted, RoundTripsItsStateThroughTheHost)
{
    auto plugin = load (48000.0);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, kBlockSize);

    apply (*plugin, {0.6f, 0.7f, 0.4f, 1.0f, 0.9f});
    runOneBlock (*plugin);
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    apply (*plugin, {0.1f, 0.0f, 1.0f, 0.5f, 0.2f});
    runOneBlock (*plugin);
    const juce::String suffix = GetParam().percentSuffix;
    expectTexts (*plugin, {"10", "0", "100", "Chrome", "20"}, suffix);

    // An LV2 host learns the restored values from the plug-in's next run, so one block plays first.
    plugin->setStateInformation (saved.getData(), (int)saved.getSize());
    runOneBlock (*plugin);
    expectTexts (*plugin, kSavedTexts, suffix);

    juce::MemoryBlock savedAgain;
    plugin->getStateInformation (savedAgain);
    EXPECT_EQ (savedAgain, saved);

    // A project reopened later: a fresh instance gets the stored state before it ever plays.
    auto reopened = load (44100.0);
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (saved.getData(), (int)saved.getSize());
    reopened->prepareToPlay (44100.0, kBlockSize);
    runOneBlock (*reopened);
    expectTexts (*reopened, kSavedTexts, suffix);
}

// A project whose state aligns the dry path: the host hears of the latency, and a Mix 0 impulse
// comes out exactly that late.
TEST_P (Hosted, HearsTheLatencyOfAnAlignedDryPath)
{
    struct LatencyListener final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            changes += details.latencyChanged ? 1 : 0;
        }
        int changes = 0;
    } listener;

    auto plugin = load (48000.0);
    ASSERT_NE (plugin, nullptr);
    plugin->addListener (&listener);
    plugin->prepareToPlay (48000.0, kBlockSize);
    runOneBlock (*plugin);
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    // The attribute set in the plug-in's own state, inside the host's envelope.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_EQ (switchOnStudioOptions (state, {true, false}), "");
    plugin->setStateInformation (state.getData(), (int)state.getSize());
    setNormalised (*plugin, mix, 0.0f);
    runOneBlock (*plugin);

    // A VST3 host hears of it on the message thread; an LV2 host reads the latency port after a run.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return listener.changes > 0 && plugin->getLatencySamples() == 399; }))
        << "latency " << plugin->getLatencySamples() << ", " << listener.changes << " change(s) heard";

    juce::AudioBuffer<float> audio (2, 4 * kBlockSize);
    audio.clear();
    audio.setSample (0, 10, 1.0f);
    audio.setSample (1, 10, 1.0f);
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += kBlockSize)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, kBlockSize);
        plugin->processBlock (block, midi);
    }
    for (int c = 0; c < 2; ++c)
    {
        const auto* out = audio.getReadPointer (c);
        EXPECT_EQ (std::max_element (out, out + audio.getNumSamples()) - out, 10 + 399) << "channel " << c;
    }
    plugin->removeListener (&listener);
}

TEST_P (Hosted, OffersAnEditor)
{
    auto plugin = load (48000.0);
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->hasEditor());

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display to open the editor on";

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 0);
    EXPECT_GT (editor->getHeight(), 0);
}

INSTANTIATE_TEST_SUITE_P (HostedVelto, Hosted, testing::ValuesIn (kFormats),
                          [] (const auto& testInfo) { return formatName (testInfo.param); });

#include <gtest/gtest.h>

#include "ParameterLayout.h"
#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

namespace
{
using Set = juce::AudioChannelSet;

double rmsOf (const juce::AudioBuffer<float>& buffer, int numChannels)
{
    double sum = 0.0;

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += (double)buffer.getSample (c, i) * buffer.getSample (c, i);

    return std::sqrt (sum / (numChannels * buffer.getNumSamples()));
}

juce::AudioBuffer<float> sineBuffer (int numChannels, int numSamples, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, amplitude * std::sin (0.05f * (float)i * (float)(c + 1)));

    return buffer;
}

void setParameter (VeltoProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

struct LayoutCase
{
    const char* name;
    Set input;
    Set output;
    bool accepted;
};

class BusLayouts : public testing::TestWithParam<LayoutCase>
{
};
} // namespace

TEST_P (BusLayouts, AcceptOnlyMatchingMonoOrStereo)
{
    VeltoProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (GetParam().input);
    layout.outputBuses.add (GetParam().output);

    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P (Processor, BusLayouts,
                          testing::Values (LayoutCase{"MonoToMono", Set::mono(), Set::mono(), true},
                                           LayoutCase{"StereoToStereo", Set::stereo(), Set::stereo(), true},
                                           LayoutCase{"MonoToStereo", Set::mono(), Set::stereo(), false},
                                           LayoutCase{"StereoToMono", Set::stereo(), Set::mono(), false},
                                           LayoutCase{"FivePointOne", Set::create5point1(), Set::create5point1(),
                                                      false},
                                           LayoutCase{"BothDisabled", Set::disabled(), Set::disabled(), false},
                                           LayoutCase{"InputDisabled", Set::disabled(), Set::stereo(), false},
                                           LayoutCase{"OutputDisabled", Set::stereo(), Set::disabled(), false}),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (Processor, DeclaresStereoBusesByDefault)
{
    VeltoProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
}

TEST (Processor, IdentityAndTrivialFunctions)
{
    VeltoProcessor processor;
    EXPECT_EQ (processor.getName(), "Velto");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    // Factory programs cannot be renamed.
    const auto firstName = processor.getProgramName (0);
    processor.changeProgramName (0, "Mine");
    EXPECT_EQ (processor.getProgramName (0), firstName);

    for (auto rate : {8000.0, 44100.0, 96000.0})
    {
        processor.prepareToPlay (rate, 256);
        EXPECT_EQ (processor.getTailLengthSeconds(), 0.05);
    }
}

TEST (Processor, CreatesAnEditorForItself)
{
    VeltoProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getAudioProcessor(), &processor);
}

TEST (Processor, PassesAudioThroughUntilPrepared)
{
    VeltoProcessor processor;
    auto buffer = sineBuffer (2, 256);
    const auto original = buffer;
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i));

    EXPECT_EQ (processor.inputLevel.load(), 0.0f);
    EXPECT_EQ (processor.outputLevel.load(), 0.0f);
}

TEST (Processor, PublishesBlockRmsOfInputAndOutput)
{
    VeltoProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    auto buffer = sineBuffer (2, 512);
    const auto inputRms = rmsOf (buffer, 2);
    processor.processBlock (buffer, midi);

    EXPECT_NEAR (processor.inputLevel.load(), inputRms, 1.0e-5);
    EXPECT_NEAR (processor.outputLevel.load(), rmsOf (buffer, 2), 1.0e-5);
    EXPECT_GT (processor.outputLevel.load(), 0.0f);
}

TEST (Processor, SilencePublishesExactlyZeroInput)
{
    VeltoProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    processor.processBlock (silence, midi);

    EXPECT_EQ (processor.inputLevel.load(), 0.0f);
    EXPECT_TRUE (std::isfinite (processor.outputLevel.load()));
    EXPECT_GE (processor.outputLevel.load(), 0.0f);
    EXPECT_NEAR (processor.outputLevel.load(), rmsOf (silence, 2), 1.0e-6);
}

TEST (Processor, EmptyBlocksPublishZeroLevels)
{
    VeltoProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    auto signal = sineBuffer (2, 512);
    processor.processBlock (signal, midi);
    ASSERT_GT (processor.inputLevel.load(), 0.0f);

    juce::AudioBuffer<float> noSamples (2, 0);
    processor.processBlock (noSamples, midi);
    EXPECT_EQ (processor.inputLevel.load(), 0.0f);
    EXPECT_EQ (processor.outputLevel.load(), 0.0f);

    processor.processBlock (signal, midi);
    ASSERT_GT (processor.inputLevel.load(), 0.0f);

    juce::AudioBuffer<float> noChannels (0, 512);
    processor.processBlock (noChannels, midi);
    EXPECT_EQ (processor.inputLevel.load(), 0.0f);
    EXPECT_EQ (processor.outputLevel.load(), 0.0f);

    processor.processBlock (signal, midi);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.inputLevel.load(), 0.0f);
    EXPECT_EQ (processor.outputLevel.load(), 0.0f);
}

TEST (Processor, MonoBlockLevelsAreThatChannelsRms)
{
    VeltoProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    auto mono = sineBuffer (1, 512, 0.25f);
    const auto inputRms = rmsOf (mono, 1);
    processor.processBlock (mono, midi);

    EXPECT_NEAR (processor.inputLevel.load(), inputRms, 1.0e-5);
    EXPECT_NEAR (processor.outputLevel.load(), rmsOf (mono, 1), 1.0e-5);
}

TEST (Processor, MonoBlockMatchesTheEngineRunInMono)
{
    VeltoProcessor processor;
    processor.prepareToPlay (44100.0, 300);
    // The controls as the processor derives them from the default percentages.
    brindle::Velto reference;
    reference.controls.wobble = 0.01f * 25.0f;
    reference.controls.wear = 0.01f * 30.0f;
    reference.controls.mix = 0.01f * 100.0f;
    reference.controls.drive = 0.0f;
    reference.controls.tape = 0;
    reference.prepare (44100.0);
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        auto mono = sineBuffer (1, 300);
        auto expected = mono;
        processor.processBlock (mono, midi);
        reference.process (expected.getWritePointer (0), nullptr, expected.getNumSamples());

        for (int i = 0; i < mono.getNumSamples(); ++i)
            ASSERT_EQ (mono.getSample (0, i), expected.getSample (0, i)) << "block " << block << " sample " << i;
    }
}

TEST (Processor, LeavesChannelsBeyondTheSecondAlone)
{
    VeltoProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;

    auto buffer = sineBuffer (3, 256);
    const auto original = buffer;
    processor.processBlock (buffer, midi);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_EQ (buffer.getSample (2, i), original.getSample (2, i));
}

class TapeChoice : public testing::TestWithParam<int>
{
};

TEST_P (TapeChoice, ReachesTheEngineAsItsIndex)
{
    VeltoProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    juce::MidiBuffer midi;

    auto* tape = processor.apvts.getParameter ("tape");
    tape->setValueNotifyingHost (tape->getValueForText (veltoparam::tapeChoices[GetParam()]));

    auto buffer = sineBuffer (2, 64);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getEngine().controls.tape, GetParam());
}

INSTANTIATE_TEST_SUITE_P (Processor, TapeChoice, testing::Values (0, 1, 2));

TEST (Processor, ScalesPercentagesIntoTheEngine)
{
    VeltoProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    juce::MidiBuffer midi;

    setParameter (processor, "wobble", 12.5f);
    setParameter (processor, "wear", 100.0f);
    setParameter (processor, "mix", 0.0f);
    setParameter (processor, "drive", 66.6f);

    auto buffer = sineBuffer (2, 64);
    processor.processBlock (buffer, midi);

    const auto& engine = processor.getEngine();
    EXPECT_FLOAT_EQ (engine.controls.wobble, 0.125f);
    EXPECT_FLOAT_EQ (engine.controls.wear, 1.0f);
    EXPECT_FLOAT_EQ (engine.controls.mix, 0.0f);
    EXPECT_FLOAT_EQ (engine.controls.drive, 0.666f);
}

namespace
{
constexpr auto kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr auto kInf = std::numeric_limits<float>::infinity();

struct OutOfRangeCase
{
    float percent;
    float expectedControl;
    float tape;
    int expectedTape;
};

class OutOfRange : public testing::TestWithParam<OutOfRangeCase>
{
};
} // namespace

// Values a well-behaved host cannot send, written straight into the raw parameter storage.
TEST_P (OutOfRange, ValuesAreClampedBeforeTheEngineSeesThem)
{
    VeltoProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    juce::MidiBuffer midi;

    for (auto* id : {"wobble", "wear", "mix", "drive"})
        processor.apvts.getRawParameterValue (id)->store (GetParam().percent);

    processor.apvts.getRawParameterValue ("tape")->store (GetParam().tape);

    auto buffer = sineBuffer (2, 64);
    processor.processBlock (buffer, midi);

    const auto& engine = processor.getEngine();
    EXPECT_EQ (engine.controls.wobble, GetParam().expectedControl);
    EXPECT_EQ (engine.controls.wear, GetParam().expectedControl);
    EXPECT_EQ (engine.controls.mix, GetParam().expectedControl);
    EXPECT_EQ (engine.controls.drive, GetParam().expectedControl);
    EXPECT_EQ (engine.controls.tape, GetParam().expectedTape);
}

INSTANTIATE_TEST_SUITE_P (Processor, OutOfRange,
                          testing::Values (OutOfRangeCase{-5.0f, 0.0f, -0.7f, 0}, OutOfRangeCase{250.0f, 1.0f, 1.9f, 1},
                                           OutOfRangeCase{50.0f, 0.5f, 2.5f, 2}, OutOfRangeCase{100.0f, 1.0f, 7.0f, 2},
                                           OutOfRangeCase{kNaN, 0.0f, kNaN, 0}, OutOfRangeCase{kInf, 1.0f, kInf, 2},
                                           OutOfRangeCase{-kInf, 0.0f, -kInf, 0}));

namespace
{
enum class Restart
{
    reset,      // the host stopped and restarted processing
    bypassEnds, // the host's bypass was on long enough to take the engine out, then off
};

void PrintTo (Restart restart, std::ostream* os)
{
    *os << (restart == Restart::reset ? "reset" : "end of bypass");
}

class CleanStart : public testing::TestWithParam<Restart>
{
};

// Plays a loud block (and a bypassed one, long enough to take the engine out, for the end of a
// bypass), hands over to `restart`, then plays a quiet block. Returns the engine as it is then.
brindle::Velto engineAfter (Restart kind, const std::function<void (VeltoProcessor&)>& restart)
{
    VeltoProcessor processor;
    processor.prepareToPlay (48000.0, 2048);
    juce::MidiBuffer midi;

    auto loud = sineBuffer (2, 2048, 0.9f);
    processor.processBlock (loud, midi);

    if (kind == Restart::bypassEnds)
    {
        auto bypassed = sineBuffer (2, 2048, 0.9f);
        processor.processBlockBypassed (bypassed, midi);
    }

    restart (processor);

    auto quiet = sineBuffer (2, 2048, 0.01f);
    processor.processBlock (quiet, midi);
    return processor.getEngine();
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (!std::equal (a.getReadPointer (c), a.getReadPointer (c) + a.getNumSamples(), b.getReadPointer (c)))
            return false;

    return true;
}

void expectSameSignalState (const brindle::Velto& engineA, const brindle::Velto& engineB)
{
    const auto& a = engineA.state();
    const auto& b = engineB.state();
    EXPECT_EQ (a.modulation.rng, b.modulation.rng);
    EXPECT_EQ (a.modulation.sources.wowPhase, b.modulation.sources.wowPhase);
    EXPECT_EQ (a.modulation.sources.slowWander, b.modulation.sources.slowWander);

    for (size_t c = 0; c < 2; ++c)
    {
        const auto& x = a.channels[c];
        const auto& y = b.channels[c];
        EXPECT_EQ (x.delay.samples, y.delay.samples) << c;
        EXPECT_EQ (x.delay.writePos, y.delay.writePos) << c;
        EXPECT_EQ (x.hfLoss.lowPass, y.hfLoss.lowPass) << c;
        EXPECT_EQ (x.compressor.envelope, y.compressor.envelope) << c;
        EXPECT_EQ (x.hiss.shaped, y.hiss.shaped) << c;
        EXPECT_EQ (x.dcBlocker.out, y.dcBlocker.out) << c;
        EXPECT_EQ (x.saturator.magnetisation, y.saturator.magnetisation) << c;
        EXPECT_TRUE (std::equal (std::begin (x.oversampler.downHistory), std::end (x.oversampler.downHistory),
                                 std::begin (y.oversampler.downHistory)));
    }
}
} // namespace

// A reset, and the end of a bypass, start the engine exactly as a new prepare does: after the same
// quiet block, nothing of what played before is left in it, and the hiss goes on where its
// sequence was. (After a bypass the engine fades in, so the samples differ; its state does not.)
TEST_P (CleanStart, EngineStartsAsAfterPrepare)
{
    const auto restarted = engineAfter (GetParam(),
                                        [] (VeltoProcessor& processor)
                                        {
                                            if (GetParam() == Restart::reset)
                                                processor.reset();
                                        });
    const auto prepared =
        engineAfter (GetParam(), [] (VeltoProcessor& processor) { processor.prepareToPlay (48000.0, 2048); });

    expectSameSignalState (restarted, prepared);
}

INSTANTIATE_TEST_SUITE_P (Processor, CleanStart, testing::Values (Restart::reset, Restart::bypassEnds),
                          [] (const auto& testInfo)
                          { return testInfo.param == Restart::reset ? "Reset" : "BypassEnds"; });

// Into bypass the output leaves the engine's sound over 10 ms (480 samples at 48 kHz); from then
// on the input passes untouched and the levels stay as the fade left them.
TEST (Processor, BypassFadesOutOverTenMilliseconds)
{
    VeltoProcessor processor;
    processor.prepareToPlay (48000.0, 1024);
    juce::MidiBuffer midi;

    auto playing = sineBuffer (2, 1024);
    processor.processBlock (playing, midi);

    const auto input = sineBuffer (2, 1024);
    auto fading = input;
    processor.processBlockBypassed (fading, midi);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_NE (fading.getSample (c, 470), input.getSample (c, 470));

        for (int i = 480; i < 1024; ++i)
            ASSERT_EQ (fading.getSample (c, i), input.getSample (c, i)) << c << " " << i;
    }

    const auto levels = std::make_pair (processor.inputLevel.load(), processor.outputLevel.load());
    auto settled = input;
    processor.processBlockBypassed (settled, midi);

    EXPECT_TRUE (sameSamples (settled, input));
    EXPECT_EQ (std::make_pair (processor.inputLevel.load(), processor.outputLevel.load()), levels);
}

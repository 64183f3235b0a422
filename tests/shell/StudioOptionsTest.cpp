/*
 * Exercises VeltoProcessor's two studio options, alignDry and linkedWow, through saved state and
 * through the latency the processor reports. The state tests read the saved blob back as XML text
 * and check which attributes the PARAMS root carries. They then restore it into a second processor
 * set to the opposite options, so a restore that leaves an option untouched shows up. The latency
 * tests record audioProcessorChanged notifications, push an impulse through processBlock or
 * processBlockBypassed in blocks of several sizes, and play a sine through a bypassed switch to
 * look for a jump.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace
{
juce::String savedXmlText (VeltoProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    // Skips the 8 header bytes, a marker and the byte count, and drops those 8 plus the closing
    // zero byte, hence size - 9.
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int)blob.getSize() - 9);
}

juce::MemoryBlock blobOf (const juce::String& xmlText)
{
    juce::MemoryBlock blob;
    // Text that does not parse leaves the block empty instead of failing here.
    if (const auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}

// A full state with no option attributes on its PARAMS root; the option tests insert them into
// that tag.
const juce::String kFreshState = "<PARAMS><PARAM id=\"drive\" value=\"0.0\"/><PARAM id=\"mix\" value=\"100.0\"/>"
                                 "<PARAM id=\"tape\" value=\"0.0\"/><PARAM id=\"wear\" value=\"30.0\"/>"
                                 "<PARAM id=\"wobble\" value=\"25.0\"/></PARAMS>";

struct OptionsCase
{
    const char* name;
    brindle::StudioOptions options;
    const char* rootAttributes; // as the saved root element carries them
};

void PrintTo (const OptionsCase& c, std::ostream* os)
{
    *os << c.name;
}

class StudioOptionsState : public testing::TestWithParam<OptionsCase>
{
};

TEST_P (StudioOptionsState, AreSavedAsRootAttributesOnlyWhenOnAndRestored)
{
    VeltoProcessor source;
    source.setStudioOptions (GetParam().options);
    const auto text = savedXmlText (source);
    // The attributes must come right after <PARAMS and before the first PARAM child, with none at
    // all when both options are off. Matching the whole run also catches an attribute written with
    // another value.
    EXPECT_TRUE (text.contains (juce::String ("<PARAMS") + GetParam().rootAttributes + "><PARAM ")) << text;

    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    VeltoProcessor target;
    // The target starts with both options on, so restoring an off option must switch it off rather
    // than leave it as it was.
    target.setStudioOptions ({true, true});
    target.setStateInformation (blob.getData(), (int)blob.getSize());
    EXPECT_EQ (target.getStudioOptions().alignDry, GetParam().options.alignDry);
    EXPECT_EQ (target.getStudioOptions().linkedWow, GetParam().options.linkedWow);

    juce::MemoryBlock again;
    target.getStateInformation (again);
    // Saving the restored state must give the same bytes, so nothing is added or reordered on the
    // way through.
    EXPECT_EQ (again, blob);
}

INSTANTIATE_TEST_SUITE_P (Options, StudioOptionsState,
                          testing::Values (OptionsCase{"off", {false, false}, ""},
                                           OptionsCase{"alignDry", {true, false}, " alignDry=\"1\""},
                                           OptionsCase{"linkedWow", {false, true}, " linkedWow=\"1\""},
                                           OptionsCase{"both", {true, true}, " alignDry=\"1\" linkedWow=\"1\""}),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Projects from before the options, and states a check writes by hand: only "1" switches one on.
TEST (StudioOptionsState, ReadOnlyTheValueOneAsOn)
{
    // Each row pairs a state with the options it must restore to. Attribute order does not matter,
    // as the third row shows, while 0, yes, an empty value and 11 all read as off.
    const std::pair<juce::String, brindle::StudioOptions> cases[]{
        {kFreshState, {false, false}},
        {kFreshState.replace ("<PARAMS>", "<PARAMS alignDry=\"1\">"), {true, false}},
        {kFreshState.replace ("<PARAMS>", "<PARAMS linkedWow=\"1\" alignDry=\"1\">"), {true, true}},
        {kFreshState.replace ("<PARAMS>", "<PARAMS alignDry=\"0\" linkedWow=\"yes\">"), {false, false}},
        {kFreshState.replace ("<PARAMS>", "<PARAMS alignDry=\"\" linkedWow=\"11\">"), {false, false}},
    };

    for (const auto& [xml, expected] : cases)
    {
        VeltoProcessor processor;
        // Starting with both options on makes a missing attribute visibly reset an option.
        processor.setStudioOptions ({true, true});
        const auto blob = blobOf (xml);
        processor.setStateInformation (blob.getData(), (int)blob.getSize());
        EXPECT_EQ (processor.getStudioOptions().alignDry, expected.alignDry) << xml;
        EXPECT_EQ (processor.getStudioOptions().linkedWow, expected.linkedWow) << xml;
    }
}

// Hears what a host's wrapper hears: the latency changes, and the new figure.
struct LatencyListener final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
    {
        // Only latency changes are recorded, so the vector lists each new latency in order.
        if (details.latencyChanged)
            reported.push_back (processor->getLatencySamples());
    }
    std::vector<int> reported;
};

TEST (StudioOptionsLatency, IsReportedWhenTheDryIsAlignedAndFollowsTheRate)
{
    VeltoProcessor processor;
    LatencyListener listener;
    processor.addListener (&listener);

    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), 0);

    // linkedWow alone adds no latency.
    processor.setStudioOptions ({false, true});
    EXPECT_EQ (processor.getLatencySamples(), 0);
    processor.setStudioOptions ({true, true});
    // Turning alignDry on reports 399 samples at 48 kHz.
    EXPECT_EQ (processor.getLatencySamples(), 399);
    // Preparing at 96 kHz changes the figure to 783 without any option changing.
    processor.prepareToPlay (96000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), 783);
    processor.setStudioOptions ({false, false});
    EXPECT_EQ (processor.getLatencySamples(), 0);

    // A project restored with the option on reports it too.
    const auto blob = blobOf (kFreshState.replace ("<PARAMS>", "<PARAMS alignDry=\"1\">"));
    processor.setStateInformation (blob.getData(), (int)blob.getSize());
    EXPECT_EQ (processor.getLatencySamples(), 783);

    // There are four notifications: 399, then 783 on the rate change, 0 when alignDry goes off,
    // and 783 on restore. Calls that left the latency as it was, such as linkedWow alone or the
    // first prepareToPlay, add none.
    EXPECT_EQ (listener.reported, (std::vector<int>{399, 783, 0, 783}));
    // The listener is a local declared after the processor, so it is removed before it goes out of
    // scope.
    processor.removeListener (&listener);
}

// The processor reports where a Mix 0 impulse comes out, whatever the block size; bypassed, the
// impulse comes out just as late, since the host compensates the latency all the same.
TEST (StudioOptionsLatency, IsWhereAMixZeroOrBypassedImpulseComesOut)
{
    for (const auto& [blockSize, bypassed] : {std::pair{1, false}, std::pair{16, false}, std::pair{512, false},
                                             std::pair{16, true}, std::pair{512, true}})
    {
        VeltoProcessor processor;
        processor.setStudioOptions ({true, false});
        // A normalised 0 sets Mix to 0 for processBlock. Bypassed runs set it to 1, so the dry
        // signal passes only because of the bypass, not the mix.
        processor.apvts.getParameter ("mix")->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
        processor.prepareToPlay (44100.0, blockSize);

        juce::AudioBuffer<float> audio (2, 2048);
        audio.clear();
        // A unit impulse at sample 10 on both channels.
        audio.setSample (0, 10, 1.0f);
        audio.setSample (1, 10, 1.0f);
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            // This constructor wraps audio's own channel pointers from start, so processing writes
            // straight into audio. std::min would trim a last block shorter than blockSize.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start,
                                            std::min (blockSize, audio.getNumSamples() - start));
            if (bypassed)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
        }

        for (int c = 0; c < 2; ++c)
        {
            const auto* out = audio.getReadPointer (c);
            // Index of the largest sample. The delayed impulse is expected to be the peak, so peak
            // - 10 is the delay.
            const auto peak = std::max_element (out, out + audio.getNumSamples()) - out;
            EXPECT_EQ (peak - 10, processor.getLatencySamples()) << "block " << blockSize << (bypassed ? ", bypassed" : "");
            // The impulse must arrive whole, at exactly 1.0, neither scaled nor smeared.
            EXPECT_EQ (out[peak], 1.0f);
        }
    }
}

// Switching the aligned dry while fully bypassed moves the bypassed sound by the latency: it glides
// there, as the engine's own switch does, instead of jumping.
TEST (StudioOptionsLatency, SwitchingItWhileBypassedDoesNotClick)
{
    VeltoProcessor processor;
    // Nothing is set beforehand, so the first 50 blocks run with the processor's default options.
    processor.prepareToPlay (48000.0, 64);
    juce::MidiBuffer midi;
    // A 440 Hz tone at 48 kHz. sample keeps counting across blocks, so the sine stays continuous
    // from one block to the next.
    const double radiansPerSample = juce::MathConstants<double>::twoPi * 440.0 / 48000.0;
    float previous = 0.0f;
    float largestStep = 0.0f;
    for (int block = 0, sample = 0; block < 200; ++block)
    {
        // alignDry goes on at block 50 and off at block 120, leaving 70 and then 80 blocks for
        // each glide.
        if (block == 50 || block == 120)
            processor.setStudioOptions ({block == 50, false});

        juce::AudioBuffer<float> audio (2, 64);
        for (int i = 0; i < audio.getNumSamples(); ++i, ++sample)
            for (int c = 0; c < 2; ++c)
                audio.setSample (c, i, 0.5f * (float)std::sin (radiansPerSample * sample));
        processor.processBlockBypassed (audio, midi);

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            // previous carries over between blocks, so a jump at a block boundary is measured too.
            largestStep = std::max (largestStep, std::abs (audio.getSample (0, i) - previous));
            previous = audio.getSample (0, i);
        }
    }
    // The sine itself moves by at most 0.029 a sample; jumping by the latency moves it by up to 0.87.
    EXPECT_LT (largestStep, 0.04f);
}
} // namespace

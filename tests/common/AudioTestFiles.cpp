#include "AudioTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace audiotest
{
juce::AudioBuffer<float> sine (int numChannels, int length)
{
    juce::AudioBuffer<float> audio (numChannels, length);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample (c, i, 0.4f * (float)std::sin (0.05 * (c + 1) * i));
    return audio;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits, bool asFloat)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr) << file.getFullPathName();
    juce::StringPairArray metadata;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int)audio.getNumChannels(), bits, metadata, 0));
    ASSERT_NE (writer, nullptr);
    stream.release(); // the writer owns it now
    ASSERT_EQ (writer->isFloatingPoint(), asFloat);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return {}; // JUCE's WAV reader dereferences the stream it is given
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (stream.release(), true));
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    const auto reader = openWav (file);
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
    if (!reader->read (&audio, 0, audio.getNumSamples(), 0, true, true))
        return {};
    return audio;
}

void expectSameSamples (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected,
                        float tolerance)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());
    for (int c = 0; c < expected.getNumChannels(); ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_NEAR (actual.getSample (c, i), expected.getSample (c, i), tolerance)
                << "channel " << c << ", sample " << i;
}

namespace
{
// Made by mkdtemp, so that test programs running side by side never share (and delete) one folder:
// a name picked as not existing yet can be picked by two of them at once.
juce::File freshFolder (const juce::String& name)
{
    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
    auto path = base.getChildFile (name + "-XXXXXX").getFullPathName().toStdString();
    if (mkdtemp (path.data()) == nullptr)
        ADD_FAILURE() << "no scratch folder in " << base.getFullPathName();
    return juce::File (path);
}
} // namespace

ScratchFolder::ScratchFolder (const juce::String& name) : folder (freshFolder (name)) {}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}
} // namespace audiotest

#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

struct OpenedWav
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String error; // one line, set when reader is null
};

// Opens a mono or stereo WAV file at any sample rate.
OpenedWav openInputWav (const juce::File& file);

// Writes a 32-bit float WAV into a temporary file beside the target and moves it into place on
// finish(), so a failed render never leaves a half-written file behind.
class FloatWavWriter
{
public:
    FloatWavWriter (const juce::File& target, double sampleRate, int numChannels);

    bool isOpen() const { return writer != nullptr; }
    const juce::String& getError() const { return error; }

    bool write (const juce::AudioBuffer<float>& block);
    bool finish();

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::String error;
};

#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Audio fixtures for the suites that run velto-render or compare renders: writing and reading
// WAV through JUCE (independent of the libsndfile code under test) and comparing samples.
namespace audiotest
{
// 0.4 × sin (0.05 × (c + 1) × i): a different tone per channel, far from clipping.
juce::AudioBuffer<float> sine (int numChannels, int length);

// 8, 16, 24 or 32-bit integer WAV, or 32-bit float with `bits` 32 and `asFloat`.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits,
               bool asFloat = false);

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file);

// All of a WAV file; no channels if it cannot be read.
juce::AudioBuffer<float> readWav (const juce::File& file);

// Channel for channel and sample for sample within `tolerance`, stopping at the first difference.
void expectSameSamples (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected,
                        float tolerance = 0.0f);

// A fresh folder in the system's temporary folder, removed with everything in it at the end.
class ScratchFolder
{
public:
    explicit ScratchFolder (const juce::String& name);
    ~ScratchFolder();
    const juce::File& get() const { return folder; }
    juce::File operator/ (const juce::String& child) const { return folder.getChildFile (child); }

private:
    juce::File folder;
};
} // namespace audiotest

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

struct sf_private_tag;

// Reads audio through libsndfile: WAV, AIFF, FLAC, RF64, W64 and the rest of what it decodes,
// integer from 8 to 32 bits (12- and 20-bit too) and 32- or 64-bit float, as floats in ±1.
class AudioFileReader
{
public:
    struct Opened
    {
        std::unique_ptr<AudioFileReader> reader;
        juce::String error; // one line, set when reader is null
    };

    // Accepts mono or stereo audio holding at least one frame whose declared length fits in the
    // data that is really there. `name` stands for the source in error messages.
    static Opened open (std::unique_ptr<juce::InputStream> source, const juce::String& name);

    ~AudioFileReader();
    AudioFileReader (const AudioFileReader&) = delete;
    AudioFileReader& operator= (const AudioFileReader&) = delete;

    static constexpr juce::int64 unknownLength = -1;

    double getSampleRate() const { return sampleRate; }
    int getNumChannels() const { return numChannels; }

    // Frames, or unknownLength when the file does not say (a FLAC from a streaming encoder).
    juce::int64 getLength() const { return length; }

    // Container and sample format as libsndfile names them, e.g. "WAV (Microsoft), Signed 24 bit PCM".
    const juce::String& getFormatName() const { return formatName; }

    // Fills `destination` with the frames from `position` on and returns how many it filled: all of
    // them, fewer only where a file of unknown length ends, or -1 if the file ends early or cannot be
    // read there. A file of unknown length reads from start to end only.
    int read (juce::AudioBuffer<float>& destination, juce::int64 position);

private:
    AudioFileReader (std::unique_ptr<juce::InputStream> source);

    std::unique_ptr<juce::InputStream> source;
    sf_private_tag* file = nullptr;
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 length = 0;
    juce::int64 nextFrame = 0;
    juce::String formatName;
    std::vector<float> interleaved;
};

// Opens a file from disk, with a clear message for a folder or a missing file.
AudioFileReader::Opened openInputAudio (const juce::File& file);

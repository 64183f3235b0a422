#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <vector>

struct sf_private_tag;

// Writes 32-bit float WAV (RF64 once it outgrows 4 GB) through libsndfile into a hidden temporary
// file in the target's folder, and renames it onto the target only in commit(). Until then
// nothing at the target changes; a writer dropped without commit() removes its temporary file.
class AudioFileWriter
{
public:
    AudioFileWriter (const juce::File& target, double sampleRate, int numChannels);
    ~AudioFileWriter();
    AudioFileWriter (const AudioFileWriter&) = delete;
    AudioFileWriter& operator= (const AudioFileWriter&) = delete;

    bool isOpen() const { return file != nullptr; }
    const juce::String& getError() const { return error; }

    bool write (const juce::AudioBuffer<float>& block);
    bool commit();

private:
    void discard();

    juce::File target;
    std::string temporaryPath;
    int descriptor = -1;
    sf_private_tag* file = nullptr;
    int numChannels = 0;
    std::vector<float> interleaved;
    juce::String error;
};

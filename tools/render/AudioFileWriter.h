#pragma once

#include "InterruptCleanup.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

struct sf_private_tag;

// Writes 32-bit float WAV (RF64 once it outgrows 4 GB) through libsndfile into a hidden temporary
// file in the target's folder, and renames it onto the target only in commit(), once the file is
// on disk and reads back with every frame written. Until then nothing at the target changes; a
// writer dropped without commit(), or an interrupt, removes its temporary file. A replaced file
// keeps its permissions (and, where the system allows, its owner).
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
    bool fail (const juce::String& message);
    void discard();
    bool closeSoundFile();
    bool takeOverTargetPermissions();
    juce::String readBackProblem() const;

    juce::File target;
    std::string temporaryPath;
    std::optional<interruptcleanup::RemovedOnInterrupt> removal;
    int descriptor = -1;
    sf_private_tag* file = nullptr;
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 framesWritten = 0;
    std::vector<float> interleaved;
    juce::String error;
};

/*
 * Opens a WAV input only if it is a readable mono or stereo file with a usable rate and length,
 * and returns either a reader or a one-line error. FloatWavWriter writes 32-bit float output into
 * a temporary file. write is called once per block, and finish then moves the file into place. If
 * finish never runs, the target is left untouched.
 */
#include "WavFiles.h"

#include <cmath>

namespace
{
juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}
} // namespace

OpenedWav openInputWav (const juce::File& file)
{
    if (file.isDirectory())
        return { nullptr, quoted (file) + " is a folder, not a WAV file" };
    if (! file.existsAsFile())
        return { nullptr, "cannot open " + quoted (file) + ": no such file" };

    auto stream = file.createInputStream();
    if (stream == nullptr)
        return { nullptr, "cannot open " + quoted (file) + " for reading" };

    juce::WavAudioFormat wav;
    // Passing true lets the format delete the released stream if it cannot read it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return { nullptr, quoted (file) + " is not a readable WAV file" };

    if (reader->numChannels < 1 || reader->numChannels > 2)
        return { nullptr, quoted (file) + " has " + juce::String (reader->numChannels)
                              + " channels; only mono and stereo are supported" };
    // Rejects a NaN, infinite, zero or negative rate from the header.
    if (! std::isfinite (reader->sampleRate) || reader->sampleRate <= 0.0)
        return { nullptr, quoted (file) + " has no valid sample rate" };
    if (reader->lengthInSamples < 0)
        return { nullptr, quoted (file) + " has an invalid length" };

    return { std::move (reader), {} };
}

FloatWavWriter::FloatWavWriter (const juce::File& targetFile, double sampleRate, int numChannels)
    : target (targetFile), temporary (targetFile)
{
    auto stream = temporary.getFile().createOutputStream();
    if (stream == nullptr || ! stream->openedOk())
    {
        error = "cannot write " + quoted (target);
        return;
    }

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot create a WAV writer for " + quoted (target);
        return;
    }
    // The stream is released only on success; when no writer was made, the unique_ptr still owns
    // it and frees it on return.
    stream.release(); // the writer owns it now
}

bool FloatWavWriter::write (const juce::AudioBuffer<float>& block)
{
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples()))
    {
        error = "writing " + quoted (target) + " failed";
        return false;
    }
    return true;
}

bool FloatWavWriter::finish()
{
    if (writer == nullptr)
        return false;

    // The writer is reset before the move so the file is complete and closed. Because writer is
    // declared after temporary, it is also destroyed first when finish is never called.
    writer.reset(); // completes the header and closes the file
    if (! temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot move the finished file to " + quoted (target);
        return false;
    }
    return true;
}

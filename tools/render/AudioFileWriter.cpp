#include "AudioFileWriter.h"

#include <sndfile.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

juce::String systemError()
{
    return juce::String (std::strerror (errno));
}

// mkstemp creates its file for the owner only; a finished render gets the usual permissions.
void applyUmask (int descriptor)
{
    const mode_t mask = umask (0);
    umask (mask);
    fchmod (descriptor, 0666 & ~mask);
}
} // namespace

AudioFileWriter::AudioFileWriter (const juce::File& targetFile, double sampleRate, int channels)
    : target (targetFile), numChannels (channels)
{
    const auto folder = target.getParentDirectory();
    if (!folder.isDirectory())
    {
        error = "cannot write " + quoted (target) + ": folder " + quoted (folder) + " does not exist";
        return;
    }

    std::string path =
        folder.getChildFile ("." + target.getFileName() + ".velto-XXXXXX").getFullPathName().toStdString();
    descriptor = mkstemp (path.data());
    if (descriptor < 0)
    {
        error = "cannot write in " + quoted (folder) + ": " + systemError();
        return;
    }
    temporaryPath = path;
    applyUmask (descriptor);

    SF_INFO info{};
    info.samplerate = (int)sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_RF64 | SF_FORMAT_FLOAT;
    file = sf_open_fd (descriptor, SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr)
    {
        error = "cannot create a WAV file for " + quoted (target) + " (" +
                juce::String (sf_strerror (nullptr)).trimEnd() + ")";
        discard();
        return;
    }
    // Plain WAV unless the file passes 4 GB; no PEAK chunk, so readers see a minimal header.
    sf_command (file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    sf_command (file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

AudioFileWriter::~AudioFileWriter()
{
    discard();
}

void AudioFileWriter::discard()
{
    if (file != nullptr)
    {
        sf_close (file);
        file = nullptr;
    }
    if (descriptor >= 0)
    {
        close (descriptor);
        descriptor = -1;
    }
    if (!temporaryPath.empty())
    {
        unlink (temporaryPath.c_str());
        temporaryPath.clear();
    }
}

bool AudioFileWriter::write (const juce::AudioBuffer<float>& block)
{
    if (file == nullptr || block.getNumChannels() != numChannels)
        return false;

    const int frames = block.getNumSamples();
    interleaved.resize ((size_t)frames * (size_t)numChannels);
    for (int c = 0; c < numChannels; ++c)
    {
        const float* in = block.getReadPointer (c);
        for (int i = 0; i < frames; ++i)
            interleaved[(size_t)i * (size_t)numChannels + (size_t)c] = in[i];
    }

    if (sf_writef_float (file, interleaved.data(), frames) != frames)
    {
        error = "writing " + quoted (target) + " failed (" + juce::String (sf_strerror (file)).trimEnd() + ")";
        return false;
    }
    return true;
}

bool AudioFileWriter::commit()
{
    if (file == nullptr)
        return false;

    const int closed = sf_close (file); // completes the header
    file = nullptr;
    const bool flushed = close (descriptor) == 0;
    descriptor = -1;
    if (closed != 0 || !flushed)
    {
        error = "writing " + quoted (target) + " failed (" +
                (closed != 0 ? juce::String (sf_error_number (closed)) : systemError()) + ")";
        discard();
        return false;
    }

    // rename() replaces a file or a link in one step and refuses to replace a folder.
    if (std::rename (temporaryPath.c_str(), target.getFullPathName().toRawUTF8()) != 0)
    {
        error = "cannot move the finished file to " + quoted (target) + ": " + systemError();
        discard();
        return false;
    }
    temporaryPath.clear();
    return true;
}

#include "AudioFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <sndfile.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
// Short and fixed, so that any name the folder accepts for the output can be written.
constexpr const char* kTemporaryName = ".velto-XXXXXX";

juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

juce::String systemError()
{
    return juce::String (std::strerror (errno));
}

// mkstemp creates its file for the owner only; a new output gets the usual permissions.
void applyUmask (int descriptor)
{
    const mode_t mask = umask (0);
    umask (mask);
    fchmod (descriptor, 0666 & ~mask);
}

// The rename is on disk once the folder is; a failure here leaves a finished file in place.
void syncFolder (const juce::File& folder)
{
    const int handle = open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
    if (handle >= 0)
    {
        fsync (handle);
        close (handle);
    }
}
} // namespace

AudioFileWriter::AudioFileWriter (const juce::File& targetFile, double rate, int channels)
    : target (targetFile), sampleRate (rate), numChannels (channels)
{
    const auto folder = target.getParentDirectory();
    if (!folder.isDirectory())
    {
        error = "cannot write " + quoted (target) + ": folder " + quoted (folder) + " does not exist";
        return;
    }

    std::string path = folder.getChildFile (kTemporaryName).getFullPathName().toStdString();
    {
        // An interrupt between the file's creation and its registration would leave it behind.
        const interruptcleanup::InterruptsHeld held;
        descriptor = mkstemp (path.data());
        if (descriptor >= 0)
            removal.emplace (path);
    }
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
        fail ("cannot create a WAV file for " + quoted (target) + " (" +
              juce::String (sf_strerror (nullptr)).trimEnd() + ")");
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

bool AudioFileWriter::fail (const juce::String& message)
{
    error = message;
    discard();
    return false;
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
    removal.reset();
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
    framesWritten += frames;
    return true;
}

// sf_close() returns what closing the descriptor returned and drops the error of its own last
// header rewrite, so the header is written (and checked) before it.
bool AudioFileWriter::closeSoundFile()
{
    sf_command (file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    const int headerError = sf_error (file);
    const juce::String headerMessage = juce::String (sf_strerror (file)).trimEnd();
    const int closed = sf_close (file);
    file = nullptr;

    if (headerError != 0)
        return fail ("writing " + quoted (target) + " failed (" + headerMessage + ")");
    if (closed != 0)
        return fail ("writing " + quoted (target) + " failed (" + juce::String (sf_error_number (closed)) + ")");
    return true;
}

// A new file under the old name keeps the old file's permissions, and its owner where the
// system lets us hand it over (only root may give a file away; failing that, it is ours).
bool AudioFileWriter::takeOverTargetPermissions()
{
    struct stat existing
    {
    };
    if (lstat (target.getFullPathName().toRawUTF8(), &existing) != 0 || !S_ISREG (existing.st_mode))
        return true;

    [[maybe_unused]] const int ownerKept = fchown (descriptor, existing.st_uid, existing.st_gid);
    if (fchmod (descriptor, existing.st_mode & 0777) != 0)
        return fail ("cannot give the new " + quoted (target) + " the old file's permissions: " + systemError());
    return true;
}

// The file as players will open it: JUCE's WAV reader takes the header at its word, so it must
// announce every frame written; libsndfile counts no more frames than the file really holds, so
// it shows that they are all there.
juce::String AudioFileWriter::readBackProblem() const
{
    auto stream = juce::File (juce::String::fromUTF8 (temporaryPath.c_str())).createInputStream();
    const std::unique_ptr<juce::AudioFormatReader> header (
        stream != nullptr ? juce::WavAudioFormat().createReaderFor (stream.release(), true) : nullptr);
    const juce::int64 announced = header != nullptr ? header->lengthInSamples : 0;

    SF_INFO info{};
    if (SNDFILE* data = sf_open (temporaryPath.c_str(), SFM_READ, &info))
        sf_close (data);

    if (announced == framesWritten && info.frames == framesWritten)
        return {};
    const juce::int64 readBack = announced != framesWritten ? announced : info.frames;
    return "the finished file reads back as " + juce::String (readBack) + " frames, not the " +
           juce::String (framesWritten) + " written";
}

bool AudioFileWriter::commit()
{
    if (file == nullptr)
        return false;

    if (!closeSoundFile() || !takeOverTargetPermissions())
        return false;
    if (fsync (descriptor) != 0 || close (std::exchange (descriptor, -1)) != 0)
        return fail ("writing " + quoted (target) + " failed (" + systemError() + ")");

    if (const auto problem = readBackProblem(); problem.isNotEmpty())
        return fail ("writing " + quoted (target) + " failed: " + problem);

    // rename() replaces a file or a link in one step and refuses to replace a folder.
    if (std::rename (temporaryPath.c_str(), target.getFullPathName().toRawUTF8()) != 0)
        return fail ("cannot move the finished file to " + quoted (target) + ": " + systemError());

    temporaryPath.clear();
    removal.reset();
    syncFolder (target.getParentDirectory());
    return true;
}

#include "AudioFileReader.h"
#include "FileChecks.h"

#include <sndfile.h>

#include <cstdio>

namespace
{
juce::InputStream& streamOf (void* source)
{
    return *static_cast<juce::InputStream*> (source);
}

// libsndfile reads through these, so files and memory (the fuzz target) share one path.
SF_VIRTUAL_IO inputStreamIo()
{
    SF_VIRTUAL_IO io{};
    io.get_filelen = [] (void* source) -> sf_count_t { return streamOf (source).getTotalLength(); };
    io.seek = [] (sf_count_t offset, int whence, void* source) -> sf_count_t
    {
        auto& stream = streamOf (source);
        const juce::int64 base = whence == SEEK_CUR   ? stream.getPosition()
                                 : whence == SEEK_END ? stream.getTotalLength()
                                                      : 0;
        if (offset < 0 && base < -offset)
            return -1;
        stream.setPosition (base + offset);
        return stream.getPosition();
    };
    io.read = [] (void* destination, sf_count_t count, void* source) -> sf_count_t
    {
        auto* bytes = static_cast<char*> (destination);
        sf_count_t done = 0;
        while (done < count)
        {
            const int chunk = (int)std::min<sf_count_t> (count - done, 1 << 30);
            const int got = streamOf (source).read (bytes + done, chunk);
            if (got <= 0)
                break;
            done += got;
        }
        return done;
    };
    io.write = [] (const void*, sf_count_t, void*) -> sf_count_t { return 0; };
    io.tell = [] (void* source) -> sf_count_t { return streamOf (source).getPosition(); };
    return io;
}

juce::String quoted (const juce::String& name)
{
    return "'" + name + "'";
}

// Bytes each sample takes in the file for the uncompressed containers; 0 for compressed data
// (FLAC, Ogg, MPEG, ADPCM…), whose declared length is checked by reading instead.
int bytesPerStoredSample (int format)
{
    switch (format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
    case SF_FORMAT_CAF:
        break;
    default:
        return 0;
    }

    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

juce::String formatNameOf (int format)
{
    auto nameOf = [] (int value) -> juce::String
    {
        SF_FORMAT_INFO info{};
        info.format = value;
        if (sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) != 0 || info.name == nullptr)
            return "unknown";
        return info.name;
    };
    return nameOf (format & SF_FORMAT_TYPEMASK) + ", " + nameOf (format & SF_FORMAT_SUBMASK);
}
} // namespace

AudioFileReader::AudioFileReader (std::unique_ptr<juce::InputStream> s) : source (std::move (s)) {}

AudioFileReader::~AudioFileReader()
{
    if (file != nullptr)
        sf_close (file);
}

AudioFileReader::Opened AudioFileReader::open (std::unique_ptr<juce::InputStream> stream, const juce::String& name)
{
    if (stream == nullptr)
        return {nullptr, "cannot open " + quoted (name) + " for reading"};

    const juce::int64 sizeInBytes = stream->getTotalLength();
    std::unique_ptr<AudioFileReader> reader (new AudioFileReader (std::move (stream)));

    SF_VIRTUAL_IO io = inputStreamIo();
    SF_INFO info{};
    reader->file = sf_open_virtual (&io, SFM_READ, &info, reader->source.get());
    if (reader->file == nullptr)
        return {nullptr, quoted (name) + " is not a readable audio file (" +
                             juce::String (sf_strerror (nullptr)).trimEnd() + ")"};

    if (info.channels < 1 || info.channels > 2)
        return {nullptr, quoted (name) + " has " + juce::String (info.channels) +
                             " channels; only mono and stereo are supported"};
    if (info.samplerate <= 0)
        return {nullptr, quoted (name) + " has no valid sample rate"};
    if (info.frames <= 0)
        return {nullptr, quoted (name) + " holds no audio"};

    // libsndfile's way of saying that the header leaves the length open.
    const bool lengthKnown = info.frames != SF_COUNT_MAX;
    if (const int width = bytesPerStoredSample (info.format); width > 0 && lengthKnown)
    {
        const juce::int64 maxFrames = sizeInBytes / ((juce::int64)width * info.channels);
        if (info.frames > maxFrames)
            return {nullptr, quoted (name) + " declares " + juce::String (info.frames) + " frames but holds at most " +
                                 juce::String (maxFrames)};
    }

    reader->sampleRate = info.samplerate;
    reader->numChannels = info.channels;
    reader->length = lengthKnown ? info.frames : unknownLength;
    reader->formatName = formatNameOf (info.format);
    return {std::move (reader), {}};
}

int AudioFileReader::read (juce::AudioBuffer<float>& destination, juce::int64 position)
{
    const int frames = destination.getNumSamples();
    const bool lengthKnown = length != unknownLength;
    if (position < 0 || destination.getNumChannels() != numChannels || (lengthKnown && frames > length - position))
        return -1;

    if (position != nextFrame)
    {
        if (!lengthKnown || sf_seek (file, position, SEEK_SET) != position)
            return -1;
        nextFrame = position;
    }

    interleaved.resize ((size_t)frames * (size_t)numChannels);
    const auto got = (int)sf_readf_float (file, interleaved.data(), frames);
    // Short of a known length, or a decoding error before the end: the file is damaged.
    if (got < 0 || (got < frames && (lengthKnown || sf_error (file) != SF_ERR_NO_ERROR)))
    {
        nextFrame = -1; // unknown: seek before the next read
        return -1;
    }
    nextFrame += got;

    for (int c = 0; c < numChannels; ++c)
    {
        float* out = destination.getWritePointer (c);
        for (int i = 0; i < got; ++i)
            out[i] = interleaved[(size_t)i * (size_t)numChannels + (size_t)c];
    }
    return got;
}

AudioFileReader::Opened openInputAudio (const juce::File& file)
{
    const auto name = file.getFullPathName();
    if (file.isDirectory())
        return {nullptr, quoted (name) + " is a folder, not an audio file"};
    if (!file.existsAsFile())
        return {nullptr, "cannot open " + quoted (name) + ": no such file"};
    if (isSpecialFile (file))
        return {nullptr, quoted (name) + " is not a regular file"};

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (stream->failedToOpen())
        return {nullptr, "cannot open " + quoted (name) + " for reading"};
    return AudioFileReader::open (std::move (stream), name);
}

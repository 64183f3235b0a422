// Any bytes as an input file of velto-render, read from start to end as the render reads it.
#include "FuzzTarget.h"
#include "AudioFileReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto opened = AudioFileReader::open (std::make_unique<juce::MemoryInputStream> (data, size, false), "fuzz input");
    if (opened.reader == nullptr)
        return 0;

    auto& reader = *opened.reader;
    const bool lengthKnown = reader.getLength() != AudioFileReader::unknownLength;
    juce::AudioBuffer<float> block (reader.getNumChannels(), 512);
    for (juce::int64 position = 0; !lengthKnown || position < reader.getLength();)
    {
        const int n = lengthKnown ? (int)std::min<juce::int64> (block.getNumSamples(), reader.getLength() - position)
                                  : block.getNumSamples();
        juce::AudioBuffer<float> part (block.getArrayOfWritePointers(), reader.getNumChannels(), n);
        const int got = reader.read (part, position);
        if (got < n)
            break;
        position += got;
    }
    return 0;
}

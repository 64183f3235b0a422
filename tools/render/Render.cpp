#include "Render.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace
{
double sumOfSquares (const juce::AudioBuffer<float>& block)
{
    double sum = 0.0;
    for (int c = 0; c < block.getNumChannels(); ++c)
    {
        const float* x = block.getReadPointer (c);
        for (int i = 0; i < block.getNumSamples(); ++i)
            sum += (double)x[i] * x[i];
    }
    return sum;
}

// Silences NaN and infinite samples and says how many there were.
juce::int64 silenceNonFinite (juce::AudioBuffer<float>& block)
{
    juce::int64 count = 0;
    for (int c = 0; c < block.getNumChannels(); ++c)
    {
        float* x = block.getWritePointer (c);
        for (int i = 0; i < block.getNumSamples(); ++i)
            if (!std::isfinite (x[i]))
            {
                x[i] = 0.0f;
                ++count;
            }
    }
    return count;
}

// The frame of the first NaN or infinite sample, or -1.
int firstNonFiniteFrame (const juce::AudioBuffer<float>& block)
{
    for (int i = 0; i < block.getNumSamples(); ++i)
        for (int c = 0; c < block.getNumChannels(); ++c)
            if (!std::isfinite (block.getSample (c, i)))
                return i;
    return -1;
}
} // namespace

AudioStream streamFromReader (AudioFileReader& reader)
{
    return {reader.getSampleRate(), reader.getNumChannels(), reader.getLength(),
            [&reader] (juce::AudioBuffer<float>& destination, juce::int64 position)
            { return reader.read (destination, position); }};
}

AudioStream streamFromBuffer (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    return {sampleRate, buffer.getNumChannels(), buffer.getNumSamples(),
            [&buffer] (juce::AudioBuffer<float>& destination, juce::int64 position)
            {
                for (int c = 0; c < destination.getNumChannels(); ++c)
                    destination.copyFrom (c, 0, buffer, c, (int)position, destination.getNumSamples());
                return destination.getNumSamples();
            }};
}

RenderResult renderStream (const AudioStream& input, BlockProcessor& processor, int blockSize, const BlockWriter& write,
                           const ProgressCallback& progress)
{
    RenderResult result;
    juce::AudioBuffer<float> scratch (input.numChannels, blockSize);
    processor.prepare (input.sampleRate, input.numChannels, blockSize);

    // As a host's delay compensation: the first `latency` frames out are dropped, and as many frames
    // of silence after the input bring out its end, so the render lines up with the input.
    int toDrop = std::max (0, processor.latencySamples());
    juce::int64 toFlush = toDrop;

    double inputSum = 0.0, outputSum = 0.0;
    juce::int64 written = 0;
    auto processAndWrite = [&] (juce::AudioBuffer<float>& block, juce::int64 position)
    {
        const auto start = std::chrono::steady_clock::now();
        processor.process (block);
        result.processSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        if (const int bad = firstNonFiniteFrame (block); bad >= 0)
        {
            result.error =
                processor.getName() + " put out a NaN or infinite sample at sample " + juce::String (position + bad);
            return false;
        }

        const int dropped = std::min (toDrop, block.getNumSamples());
        toDrop -= dropped;
        juce::AudioBuffer<float> kept (block.getArrayOfWritePointers(), block.getNumChannels(), dropped,
                                       block.getNumSamples() - dropped);
        if (kept.getNumSamples() == 0)
            return true;

        outputSum += sumOfSquares (kept);
        if (!write (kept))
        {
            result.error = "writing the output failed";
            return false;
        }
        written += kept.getNumSamples();
        return true;
    };

    for (juce::int64 position = 0; !input.lengthKnown() || position < input.length;)
    {
        const int wanted =
            input.lengthKnown() ? (int)std::min<juce::int64> (blockSize, input.length - position) : blockSize;
        juce::AudioBuffer<float> whole (scratch.getArrayOfWritePointers(), input.numChannels, wanted);

        const int n = input.read (whole, position);
        if (n < 0 || (n < wanted && input.lengthKnown()))
        {
            result.error = "reading the input failed at sample " + juce::String (position);
            return result;
        }
        if (n == 0)
            break; // the end of a stream of unknown length
        juce::AudioBuffer<float> block (scratch.getArrayOfWritePointers(), input.numChannels, n);
        result.nonFiniteInputs += silenceNonFinite (block);
        inputSum += sumOfSquares (block);

        if (!processAndWrite (block, position))
            return result;

        position += n;
        result.frames = position;
        if (progress)
            progress (position, input.length);
        if (n < wanted)
            break; // the short last block of a stream of unknown length
    }

    for (juce::int64 position = result.frames; toFlush > 0 && written < result.frames;)
    {
        const int n = (int)std::min<juce::int64> (blockSize, toFlush);
        juce::AudioBuffer<float> block (scratch.getArrayOfWritePointers(), input.numChannels, n);
        block.clear();
        if (!processAndWrite (block, position))
            return result;
        position += n;
        toFlush -= n;
    }

    const double count = (double)result.frames * input.numChannels;
    result.inputRms = count > 0.0 ? std::sqrt (inputSum / count) : 0.0;
    result.outputRms = count > 0.0 ? std::sqrt (outputSum / count) : 0.0;
    result.ok = true;
    return result;
}

#include "Render.h"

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
            sum += (double) x[i] * x[i];
    }
    return sum;
}
} // namespace

AudioStream streamFromReader (juce::AudioFormatReader& reader)
{
    return { reader.sampleRate, (int) reader.numChannels, reader.lengthInSamples,
             [&reader] (juce::AudioBuffer<float>& destination, juce::int64 position)
             { return reader.read (&destination, 0, destination.getNumSamples(), position, true, true); } };
}

AudioStream streamFromBuffer (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    return { sampleRate, buffer.getNumChannels(), buffer.getNumSamples(),
             [&buffer] (juce::AudioBuffer<float>& destination, juce::int64 position)
             {
                 for (int c = 0; c < destination.getNumChannels(); ++c)
                     destination.copyFrom (c, 0, buffer, c, (int) position, destination.getNumSamples());
                 return true;
             } };
}

RenderResult renderStream (const AudioStream& input, BlockProcessor& processor, int blockSize,
                           const BlockWriter& write, const ProgressCallback& progress)
{
    RenderResult result;
    juce::AudioBuffer<float> scratch (input.numChannels, blockSize);
    processor.prepare (input.sampleRate, input.numChannels, blockSize);

    double inputSum = 0.0, outputSum = 0.0;
    for (juce::int64 position = 0; position < input.length;)
    {
        const int n = (int) std::min<juce::int64> (blockSize, input.length - position);
        juce::AudioBuffer<float> block (scratch.getArrayOfWritePointers(), input.numChannels, n);

        if (! input.read (block, position))
        {
            result.error = "reading the input failed at sample " + juce::String (position);
            return result;
        }
        inputSum += sumOfSquares (block);

        const auto start = std::chrono::steady_clock::now();
        processor.process (block);
        result.processSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        outputSum += sumOfSquares (block);
        if (! write (block))
        {
            result.error = "writing the output failed";
            return result;
        }

        position += n;
        result.frames = position;
        if (progress)
            progress (position, input.length);
    }

    const double count = (double) result.frames * input.numChannels;
    result.inputRms = count > 0.0 ? std::sqrt (inputSum / count) : 0.0;
    result.outputRms = count > 0.0 ? std::sqrt (outputSum / count) : 0.0;
    result.ok = true;
    return result;
}

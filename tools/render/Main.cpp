#include "ConsoleReport.h"
#include "DemoSong.h"
#include "EngineBlockProcessor.h"
#include "PluginBlockProcessor.h"
#include "Render.h"
#include "RenderOptions.h"
#include "WavFiles.h"

#include <iostream>
#include <optional>

namespace
{
constexpr double kDemoSampleRate = 48000.0;

int fail (const juce::String& message, int exitCode)
{
    std::cerr << "velto-render: error: " << message << std::endl;
    return exitCode;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseRenderOptions (args, juce::File::getCurrentWorkingDirectory());
    if (! parsed.options)
        return fail (parsed.error, 2);
    const RenderOptions& options = *parsed.options;
    if (options.showHelp)
    {
        std::cout << renderUsage();
        return 0;
    }

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> demo;
    AudioStream input;
    if (options.input)
    {
        auto opened = openInputWav (*options.input);
        if (opened.reader == nullptr)
            return fail (opened.error, 1);
        reader = std::move (opened.reader);
        input = streamFromReader (*reader);
    }
    else
    {
        demo = synthesiseDemo (kDemoSampleRate);
        input = streamFromBuffer (demo, kDemoSampleRate);
    }

    // The plug-in path hosts the VST3 as a DAW does, which needs JUCE's message manager; it must
    // outlive the processor, so it is declared first.
    std::optional<juce::ScopedJuceInitialiser_GUI> juceRuntime;
    std::unique_ptr<BlockProcessor> processor;
    if (options.plugin)
    {
        juceRuntime.emplace();
        const auto bundle = *options.plugin == juce::File() ? defaultPluginBundle() : *options.plugin;
        auto loaded = PluginBlockProcessor::load (bundle, pluginSettingsFrom (options), input.sampleRate,
                                                  input.numChannels, options.blockSize);
        if (loaded.processor == nullptr)
            return fail (loaded.error, 1);
        processor = std::move (loaded.processor);
    }
    else
    {
        processor = std::make_unique<EngineBlockProcessor> (engineControlsFrom (options));
    }

    FloatWavWriter writer (options.output, input.sampleRate, input.numChannels);
    if (! writer.isOpen())
        return fail (writer.getError(), 1);

    TerminalProgress progress ((double) input.length / input.sampleRate);
    const auto result = renderStream (
        input, *processor, options.blockSize, [&writer] (const juce::AudioBuffer<float>& block) { return writer.write (block); },
        [&progress] (juce::int64 done, juce::int64 total) { progress.update (done, total); });
    progress.finish();

    if (! result.ok)
        return fail (result.error, 1);
    if (! writer.finish())
        return fail (writer.getError(), 1);

    std::cout << describeRender (options, processor->getName(), input, result);
    return 0;
}

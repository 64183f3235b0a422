#include "AudioFileReader.h"
#include "AudioFileWriter.h"
#include "ConsoleReport.h"
#include "DemoSong.h"
#include "EngineBlockProcessor.h"
#include "FileChecks.h"
#include "InterruptCleanup.h"
#include "PluginBlockProcessor.h"
#include "Render.h"
#include "RenderOptions.h"

#include <iostream>
#include <optional>

namespace
{
constexpr double kDemoSampleRate = 48000.0;

struct FileOutcome
{
    juce::String error; // one line; empty on success
    juce::String processorName;
    RenderedFile file;
    AudioStream input;
    RenderResult result;
};

std::unique_ptr<BlockProcessor> makeProcessor (const RenderOptions& options, const AudioStream& input,
                                               juce::String& error)
{
    if (!options.plugin)
        return std::make_unique<EngineBlockProcessor> (engineControlsFrom (options), options.studio);

    const auto bundle = *options.plugin == juce::File() ? defaultPluginBundle() : *options.plugin;
    auto loaded = PluginBlockProcessor::load (bundle, pluginSettingsFrom (options), input.sampleRate, input.numChannels,
                                              options.blockSize);
    error = loaded.error;
    return std::move (loaded.processor);
}

// Renders one input file, or the demo when there is none, into `output`.
FileOutcome renderFile (const RenderOptions& options, const std::optional<juce::File>& inputFile,
                        const juce::File& output)
{
    FileOutcome outcome;
    outcome.file = {inputFile ? inputFile->getFullPathName() : juce::String ("built-in demo"), {}, output};

    outcome.error = outputTargetProblem (output, options.inputs);
    if (outcome.error.isNotEmpty())
        return outcome;

    std::unique_ptr<AudioFileReader> reader;
    juce::AudioBuffer<float> demo;
    if (inputFile)
    {
        auto opened = openInputAudio (*inputFile);
        if (opened.reader == nullptr)
        {
            outcome.error = opened.error;
            return outcome;
        }
        reader = std::move (opened.reader);
        outcome.file.format = reader->getFormatName();
        outcome.input = streamFromReader (*reader);
    }
    else
    {
        demo = synthesiseDemo (kDemoSampleRate);
        outcome.input = streamFromBuffer (demo, kDemoSampleRate);
    }

    auto processor = makeProcessor (options, outcome.input, outcome.error);
    if (processor == nullptr)
        return outcome;
    outcome.processorName = processor->getName();

    AudioFileWriter writer (output, outcome.input.sampleRate, outcome.input.numChannels);
    if (!writer.isOpen())
    {
        outcome.error = writer.getError();
        return outcome;
    }

    // A stream of unknown length gets no progress bar: there is nothing to measure it against.
    TerminalProgress progress (outcome.input.lengthKnown() ? (double)outcome.input.length / outcome.input.sampleRate
                                                           : 0.0);
    outcome.result = renderStream (
        outcome.input, *processor, options.blockSize,
        [&writer] (const juce::AudioBuffer<float>& block) { return writer.write (block); },
        [&progress] (juce::int64 done, juce::int64 total) { progress.update (done, total); });
    progress.finish();

    if (!outcome.result.ok)
        outcome.error = writer.getError().isNotEmpty() ? writer.getError() : outcome.result.error;
    else if (!writer.commit())
        outcome.error = writer.getError();
    return outcome;
}

void printError (const juce::String& message)
{
    std::cerr << "velto-render: error: " << message << std::endl;
}

// --out-dir: every input in turn, one line each; a failure does not stop the rest.
int renderEach (const RenderOptions& options)
{
    const auto& folder = *options.outputFolder;
    if (!folder.isDirectory() && !folder.createDirectory())
    {
        printError ("cannot create the output folder '" + folder.getFullPathName() + "'");
        return 1;
    }

    const int count = (int)options.inputs.size();
    int failures = 0;
    bool settingsShown = false;
    juce::Array<juce::File> written;
    for (int i = 0; i < count; ++i)
    {
        const auto& input = options.inputs[(size_t)i];
        const auto output = outputFileFor (options, input);
        const juce::String step = "[" + juce::String (i + 1) + "/" + juce::String (count) + "] ";

        FileOutcome outcome;
        if (written.contains (output))
            outcome.error =
                "'" + output.getFullPathName() + "' already holds the render of an earlier input of the same name";
        else
            outcome = renderFile (options, input, output);

        if (outcome.error.isNotEmpty())
        {
            ++failures;
            printError (step + outcome.error);
            continue;
        }
        written.add (output);
        if (!settingsShown)
        {
            std::cout << describeSettings (options, outcome.processorName);
            settingsShown = true;
        }
        std::cout << "  " << step << describeFileLine (outcome.file, outcome.input, outcome.result) << std::endl;
    }

    if (failures > 0)
    {
        printError (juce::String (failures) + " of " + juce::String (count) + " files failed");
        return 1;
    }
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    interruptcleanup::install();

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parseRenderOptions (args, juce::File::getCurrentWorkingDirectory());
    if (!parsed.options)
    {
        printError (parsed.error);
        return 2;
    }
    const RenderOptions& options = *parsed.options;
    if (options.showHelp)
    {
        std::cout << renderUsage();
        return 0;
    }

    // The plug-in path hosts the bundle as a DAW does, which needs JUCE's message manager for as
    // long as any plug-in instance lives.
    std::optional<juce::ScopedJuceInitialiser_GUI> juceRuntime;
    if (options.plugin)
        juceRuntime.emplace();

    if (options.outputFolder)
        return renderEach (options);

    std::optional<juce::File> input;
    if (!options.inputs.empty())
        input = options.inputs.front();
    const auto outcome = renderFile (options, input, options.output);
    if (outcome.error.isNotEmpty())
    {
        printError (outcome.error);
        return 1;
    }
    std::cout << describeRender (options, outcome.processorName, outcome.file, outcome.input, outcome.result);
    return 0;
}

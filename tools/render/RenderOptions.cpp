/*
 * Turns velto-render's argument list into a RenderOptions value, or into a one-line error, and
 * converts the chosen percentages into the units each render path takes. parseRenderOptions reads
 * the arguments once, and a repeated option overwrites the earlier value. It then checks the
 * combination and fills in the output file, which outputFileFor reads back for each input.
 * Percentages pass through onParameterGrid before they reach the engine, so the engine and the
 * plug-in see the same values.
 */
#include "RenderOptions.h"

#include <charconv>
#include <string>

namespace
{
// The largest --block accepted; renderUsage writes this number out as literal text, so the two
// change separately.
constexpr int kMaxBlockSize = 65536;

// Only text that from_chars consumes completely counts: "12" gives 12, while "", "12x" and " 12"
// give nothing. For doubles from_chars also reads forms such as "1e2" or "nan", so callers check
// the range themselves.
template <typename Number> std::optional<Number> parseWhole (const juce::String& text)
{
    const std::string s = text.toStdString();
    Number value{};
    const auto [end, error] = std::from_chars (s.data(), s.data() + s.size(), value);
    if (s.empty() || error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

std::optional<int> parseTape (const juce::String& text)
{
    // A name's position in this list is its tape number, and the match is done in lower case, so
    // "Chrome" gives 1. The digits 0 to 2 also work; anything else fails.
    const juce::StringArray names{"ferric", "chrome", "metal"};
    const int byName = names.indexOf (text.toLowerCase());
    if (byName >= 0)
        return byName;
    if (const auto index = parseWhole<int> (text); index && *index >= 0 && *index <= 2)
        return index;
    return std::nullopt;
}

juce::String renderedName (const juce::File& input)
{
    // Only the bare name is kept: "takes/a.flac" gives "a-velto.wav", and the caller places it in
    // the working directory or the --out-dir folder.
    return input.getFileNameWithoutExtension() + "-velto.wav";
}

bool isPluginBundleName (const juce::String& arg)
{
    // Trailing slashes are dropped first, so "Velto.vst3/" still counts as a bundle.
    const auto name = arg.trimCharactersAtEnd ("/");
    return name.endsWithIgnoreCase (".vst3") || name.endsWithIgnoreCase (".lv2");
}

ParsedOptions failure (const juce::String& message)
{
    return {std::nullopt, message};
}
} // namespace

ParsedOptions parseRenderOptions (const juce::StringArray& args, const juce::File& workingDirectory)
{
    RenderOptions options;
    std::optional<juce::File> output;

    for (int i = 0; i < args.size(); ++i)
    {
        const juce::String arg = args[i];

        // This only sets a flag: parsing and the checks after the loop still run, so a bad
        // argument next to --help still fails.
        if (arg == "-h" || arg == "--help")
        {
            options.showHelp = true;
            continue;
        }

        if (arg == "--align-dry" || arg == "--linked-wow")
        {
            (arg == "--align-dry" ? options.studio.alignDry : options.studio.linkedWow) = true;
            continue;
        }

        // The bundle path is optional, so a following argument counts only if it names a bundle.
        if (arg == "--plugin" || arg.startsWith ("--plugin="))
        {
            juce::String bundle;
            // "--plugin=" with an empty path is an error. A bare "--plugin" followed by anything
            // other than a .vst3 or .lv2 name leaves that argument to be parsed on its own, so
            // "--plugin song.wav" renders song.wav through the default plug-in.
            if (arg.containsChar ('='))
            {
                bundle = arg.fromFirstOccurrenceOf ("=", false, false);
                if (bundle.isEmpty())
                    return failure ("--plugin= needs a VST3 or LV2 bundle path");
            }
            else if (i + 1 < args.size() && isPluginBundleName (args[i + 1]))
            {
                bundle = args[++i];
            }
            options.plugin = bundle.isEmpty() ? juce::File() : workingDirectory.getChildFile (bundle);
            continue;
        }

        if (!arg.startsWith ("-"))
        {
            // Any argument not starting with a dash is an input resolved against the working
            // directory; a lone "-" falls through to the option checks and is rejected as unknown.
            options.inputs.push_back (workingDirectory.getChildFile (arg));
            continue;
        }

        // "--name value" or "--name=value".
        const juce::String name = arg.upToFirstOccurrenceOf ("=", false, false);
        const bool inlineValue = arg.containsChar ('=');
        // With "--name=value" the inline part is used even when empty, and the next argument is
        // left alone. Otherwise the next argument is consumed whatever it looks like, so "-o
        // --mix" names the output "--mix".
        auto takeValue = [&]() -> std::optional<juce::String>
        {
            if (inlineValue)
                return arg.fromFirstOccurrenceOf ("=", false, false);
            if (i + 1 < args.size())
                return args[++i];
            return std::nullopt;
        };

        // The four percentage options share one parsing branch through this pointer; nullptr means
        // the option is not a percentage.
        float* percent = name == "--wobble"  ? &options.wobblePercent
                         : name == "--wear"  ? &options.wearPercent
                         : name == "--mix"   ? &options.mixPercent
                         : name == "--drive" ? &options.drivePercent
                                             : nullptr;
        const bool known = percent != nullptr || name == "--tape" || name == "--block" || name == "-o" ||
                           name == "--output" || name == "--out-dir";
        // The name is checked before takeValue runs, so an unknown option never consumes the
        // argument after it.
        if (!known)
            return failure ("unknown option '" + arg + "' (try --help)");

        const auto value = takeValue();
        if (!value)
            return failure (name + " needs a value");

        if (percent != nullptr)
        {
            const auto number = parseWhole<double> (*value);
            // The negated range test also rejects NaN, because every comparison with NaN is false:
            // "--mix nan" fails, while "--mix 37.5" is stored unsnapped.
            if (!number || !(*number >= 0.0 && *number <= 100.0))
                return failure (name + " expects a percentage from 0 to 100, got '" + *value + "'");
            *percent = (float)*number;
        }
        else if (name == "--tape")
        {
            const auto tape = parseTape (*value);
            if (!tape)
                return failure ("--tape expects ferric, chrome, metal or 0 to 2, got '" + *value + "'");
            options.tape = *tape;
        }
        else if (name == "--block")
        {
            const auto size = parseWhole<int> (*value);
            if (!size || *size < 1 || *size > kMaxBlockSize)
                return failure ("--block expects a whole number of samples from 1 to " + juce::String (kMaxBlockSize) +
                                ", got '" + *value + "'");
            options.blockSize = *size;
        }
        else if (name == "--out-dir")
        {
            if (value->isEmpty())
                return failure ("--out-dir needs a folder name");
            options.outputFolder = workingDirectory.getChildFile (*value);
        }
        else
        {
            if (value->isEmpty())
                return failure (name + " needs a file name");
            output = workingDirectory.getChildFile (*value);
        }
    }

    // These checks run after all arguments are read, so the order of options on the command line
    // does not matter to them.
    if (options.outputFolder)
    {
        if (output)
            return failure ("-o and --out-dir cannot be used together");
        if (options.inputs.empty())
            return failure ("--out-dir needs at least one input file");
    }
    else if (options.inputs.size() > 1)
    {
        return failure ("more than one input file given ('" + options.inputs[0].getFullPathName() + "' and '" +
                        options.inputs[1].getFullPathName() + "'); use --out-dir DIR to render several");
    }

    // A given -o wins. Otherwise one input gives "<input>-velto.wav" and no input gives the demo
    // name, both in the working directory. With --out-dir this value is still set, but
    // outputFileFor ignores it.
    if (output)
        options.output = *output;
    else if (!options.inputs.empty())
        options.output = workingDirectory.getChildFile (renderedName (options.inputs.front()));
    else
        options.output = workingDirectory.getChildFile ("velto-demo.wav");

    // Each input is compared with the file it would render to, so "a.wav -o a.wav" fails before
    // anything is opened.
    for (const auto& input : options.inputs)
        if (outputFileFor (options, input) == input)
            return failure ("the output would overwrite the input file '" + input.getFullPathName() + "'");

    return {options, {}};
}

juce::File outputFileFor (const RenderOptions& options, const juce::File& input)
{
    // With --out-dir each input gets its own name in that folder; otherwise every input shares
    // options.output, which the parser allows only with at most one input.
    return options.outputFolder ? options.outputFolder->getChildFile (renderedName (input)) : options.output;
}

float onParameterGrid (float percent)
{
    // The plug-in's percentage parameters: 0 to 100 in steps of 0.1, reached from the host's
    // normalised value. Going the same way keeps the engine path sample-identical to --plugin.
    const juce::NormalisableRange<float> range{veltoparam::percentMinimum, veltoparam::percentMaximum,
                                               veltoparam::percentStep};
    // The range has no skew, so the mapping is linear: 33.333 becomes 0.33333 normalised, maps
    // back to 33.333 and snaps to the nearest step, 33.3.
    return range.snapToLegalValue (range.convertFrom0to1 (percent / 100.0f));
}

EngineControls engineControlsFrom (const RenderOptions& options)
{
    // The snapped percentages are scaled by 0.01, so 25 becomes 0.25. The braces fill
    // EngineControls member by member, so this order must follow its declaration.
    return {0.01f * onParameterGrid (options.wobblePercent), 0.01f * onParameterGrid (options.wearPercent),
            0.01f * onParameterGrid (options.mixPercent), 0.01f * onParameterGrid (options.drivePercent), options.tape};
}

PluginSettings pluginSettingsFrom (const RenderOptions& options)
{
    // Unlike engineControlsFrom, these percentages are passed on unsnapped.
    return {options.wobblePercent, options.wearPercent, options.mixPercent, options.drivePercent, options.tape,
            options.studio};
}

juce::String renderUsage()
{
    // The defaults and limits in this text are literal, not read from RenderOptions or the parser.
    return "usage: velto-render [input] [options]\n"
           "       velto-render input... --out-dir DIR [options]\n"
           "\n"
           "Runs mono or stereo audio files (WAV, AIFF, FLAC, RF64, W64 and more, any sample rate, integer\n"
           "or float samples) through the Velto tape engine and writes 32-bit float WAV. Without an input\n"
           "file it renders a built-in demo (chords, bass and drums).\n"
           "\n"
           "  -o, --output FILE   output file (default: velto-demo.wav, or <input>-velto.wav,\n"
           "                      in the current folder)\n"
           "  --out-dir DIR       render every input into DIR as <input>-velto.wav, one line per file;\n"
           "                      a failed file does not stop the others, but the exit code is 1\n"
           "  --wobble PERCENT    wow and flutter, 0 to 100 (default 25)\n"
           "  --wear PERCENT      tape wear, 0 to 100 (default 30)\n"
           "  --mix PERCENT       wet share, 0 to 100 (default 100)\n"
           "  --drive PERCENT     drive into the saturator, 0 to 100 (default 0)\n"
           "  --tape TYPE         ferric, chrome or metal, or 0 to 2 (default ferric)\n"
           "  --block N           samples per processing block, 1 to 65536 (default 512)\n"
           "  --align-dry         delay the dry signal to line up with the wet one; the render is\n"
           "                      moved back by that delay, as a host's delay compensation does\n"
           "  --linked-wow        one wow and flutter for both channels, so mono stays mono\n"
           "  --plugin [BUNDLE]   run the Velto.vst3 or Velto.lv2 plug-in, hosted as a DAW hosts it,\n"
           "                      instead of the engine (default: the VST3 built with this tool, or\n"
           "                      the first Velto.vst3 in ~/.vst3, /usr/lib/vst3, /usr/local/lib/vst3)\n"
           "  -h, --help          this text\n"
           "\n"
           "Percentages snap to the plug-in parameters' 0.1 steps on both paths, so the engine and\n"
           "the plug-in give the same samples.\n";
}

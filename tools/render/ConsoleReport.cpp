#include "ConsoleReport.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace
{
constexpr double kProgressFromSeconds = 10.0;
constexpr int kBarWidth = 40;

juce::String percentText (float percent)
{
    const float applied = onParameterGrid (percent);
    return juce::String (applied, applied == std::floor (applied) ? 0 : 1) + " %";
}

juce::String decibelText (double rms)
{
    return rms > 0.0 ? juce::String (20.0 * std::log10 (rms), 1) + " dBFS" : juce::String ("-inf dBFS");
}

juce::String levelText (double rms)
{
    return juce::String (rms, 4) + " (" + decibelText (rms) + ")";
}

juce::String speedText (double seconds, const RenderResult& result)
{
    return result.processSeconds > 0.0 ? juce::String (seconds / result.processSeconds, 1) + "x real time"
                                       : juce::String ("n/a");
}

juce::String nonFiniteNote (const RenderResult& result)
{
    return result.nonFiniteInputs > 0
               ? ", " + juce::String (result.nonFiniteInputs) + " NaN or infinite samples read as silence"
               : juce::String();
}
} // namespace

TerminalProgress::TerminalProgress (double inputSeconds)
    : enabled (inputSeconds >= kProgressFromSeconds && isatty (fileno (stderr)) != 0)
{
}

void TerminalProgress::update (juce::int64 framesDone, juce::int64 framesTotal)
{
    if (!enabled || framesTotal <= 0)
        return;

    const int percent = (int)(100 * framesDone / framesTotal);
    if (percent == lastPercent)
        return;
    lastPercent = percent;

    const int filled = kBarWidth * percent / 100;
    std::fprintf (stderr, "\r  [%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                  juce::String::repeatedString (".", kBarWidth - filled).toRawUTF8(), percent);
    std::fflush (stderr);
}

void TerminalProgress::finish()
{
    if (enabled && lastPercent >= 0)
        std::fprintf (stderr, "\r%s\r", juce::String::repeatedString (" ", kBarWidth + 10).toRawUTF8());
}

juce::String describeSettings (const RenderOptions& options, const juce::String& processorName)
{
    const juce::StringArray tapes{"Ferric", "Chrome", "Metal"};
    juce::String text;
    text << "velto-render: " << processorName << ", wobble " << percentText (options.wobblePercent) << ", wear "
         << percentText (options.wearPercent) << ", mix " << percentText (options.mixPercent) << ", drive "
         << percentText (options.drivePercent) << ", tape " << tapes[options.tape] << ", blocks of "
         << options.blockSize << "\n";
    return text;
}

juce::String describeRender (const RenderOptions& options, const juce::String& processorName, const RenderedFile& file,
                             const AudioStream& input, const RenderResult& result)
{
    const double seconds = (double)result.frames / input.sampleRate;
    juce::String text = describeSettings (options, processorName);
    text << "  input   " << file.source << (file.format.isEmpty() ? "" : " (" + file.format + ")") << ", "
         << juce::String (input.sampleRate, 0) << " Hz, " << (input.numChannels == 2 ? "stereo" : "mono") << ", "
         << juce::String (seconds, 2) << " s" << nonFiniteNote (result) << "\n";
    text << "  output  " << file.output.getFullPathName() << " (32-bit float WAV)\n";
    text << "  RMS     in " << levelText (result.inputRms) << ", out " << levelText (result.outputRms) << "\n";
    text << "  speed   " << speedText (seconds, result) << " (processing only)\n";
    return text;
}

juce::String describeFileLine (const RenderedFile& file, const AudioStream& input, const RenderResult& result)
{
    const double seconds = (double)result.frames / input.sampleRate;
    juce::String text;
    text << file.source << " -> " << file.output.getFullPathName() << ": " << juce::String (seconds, 2) << " s, RMS in "
         << decibelText (result.inputRms) << ", out " << decibelText (result.outputRms) << ", "
         << speedText (seconds, result) << nonFiniteNote (result);
    return text;
}

#include "ConsoleReport.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace
{
constexpr double kProgressFromSeconds = 10.0;
constexpr int kBarWidth = 40;

juce::String levelText (double rms)
{
    const juce::String db = rms > 0.0 ? juce::String (20.0 * std::log10 (rms), 1) : juce::String ("-inf");
    return juce::String (rms, 4) + " (" + db + " dBFS)";
}

juce::String percentText (float percent)
{
    return juce::String (percent, percent == std::floor (percent) ? 0 : 2) + " %";
}
} // namespace

TerminalProgress::TerminalProgress (double inputSeconds)
    : enabled (inputSeconds >= kProgressFromSeconds && isatty (fileno (stderr)) != 0)
{
}

void TerminalProgress::update (juce::int64 framesDone, juce::int64 framesTotal)
{
    if (! enabled || framesTotal <= 0)
        return;

    const int percent = (int) (100 * framesDone / framesTotal);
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

juce::String describeRender (const RenderOptions& options, const juce::String& processorName,
                             const AudioStream& input, const RenderResult& result)
{
    const juce::StringArray tapes { "Ferric", "Chrome", "Metal" };
    const double seconds = (double) result.frames / input.sampleRate;
    const juce::String source = options.input ? options.input->getFullPathName() : juce::String ("built-in demo");

    juce::String text;
    text << "velto-render: " << processorName << ", wobble " << percentText (options.wobblePercent) << ", wear "
         << percentText (options.wearPercent) << ", mix " << percentText (options.mixPercent) << ", drive "
         << percentText (options.drivePercent) << ", tape " << tapes[options.tape] << ", blocks of "
         << options.blockSize << "\n";
    text << "  input   " << source << ", " << juce::String (input.sampleRate, 0) << " Hz, "
         << (input.numChannels == 2 ? "stereo" : "mono") << ", " << juce::String (seconds, 2) << " s\n";
    text << "  output  " << options.output.getFullPathName() << " (32-bit float WAV)\n";
    text << "  RMS     in " << levelText (result.inputRms) << ", out " << levelText (result.outputRms) << "\n";
    text << "  speed   "
         << (result.processSeconds > 0.0 ? juce::String (seconds / result.processSeconds, 1) + "x real time"
                                         : juce::String ("n/a"))
         << " (processing only)\n";
    return text;
}

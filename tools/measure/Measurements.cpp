#include "Measurements.h"

#include "ToneAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace measure
{

namespace
{
constexpr int kBlockSize = 512;
// Long enough for the slowest settling stage we measure through (a DC blocker with a 42 ms time
// constant: 7 of them).
constexpr double kSettleSeconds = 0.3;

int samples (double seconds)
{
    return (int)std::lround (seconds * kSampleRate);
}

double dbfsToAmplitude (double dbfs)
{
    return std::pow (10.0, dbfs / 20.0);
}

std::vector<float> sine (int count, double hz, double amplitude)
{
    std::vector<float> v ((size_t)count);
    for (int i = 0; i < count; ++i)
        v[(size_t)i] = (float)(amplitude * std::sin (2.0 * std::numbers::pi * hz * i / kSampleRate));
    return v;
}

// Runs a fresh device over the signal and returns what follows the settling time.
std::vector<float> settledOutput (const DeviceFactory& factory, std::vector<float> signal)
{
    auto device = factory();
    for (size_t start = 0; start < signal.size(); start += kBlockSize)
        device (signal.data() + start, (int)std::min<size_t> (kBlockSize, signal.size() - start));
    signal.erase (signal.begin(), signal.begin() + samples (kSettleSeconds));
    return signal;
}
} // namespace

double frequencyResponseDb (const DeviceFactory& factory, double hz, double levelDbfs)
{
    // At least 50 ms and 4 periods, as close to a whole number of periods as the sample grid allows.
    const double periods = std::max (4.0, std::ceil (0.05 * hz));
    const int window = (int)std::lround (periods * kSampleRate / hz);
    const double amplitude = dbfsToAmplitude (levelDbfs);
    const auto out = settledOutput (factory, sine (samples (kSettleSeconds) + window, hz, amplitude));
    return amplitudeToDb (fitTone (out, hz / kSampleRate).amplitude / amplitude);
}

DistortionPoint distortionAt (const DeviceFactory& factory, double inputDbfs)
{
    const int window = samples (0.05); // exactly 50 periods of 1 kHz at 48 kHz
    const auto out = settledOutput (
        factory, sine (samples (kSettleSeconds) + window, kDistortionToneHz, dbfsToAmplitude (inputDbfs)));
    const auto h = measureHarmonics (out, kDistortionToneHz / kSampleRate, kHighestHarmonic);
    return {inputDbfs, amplitudeToDb (h.fundamental()), 100.0 * h.thd(), h.relativeDb (2), h.relativeDb (3)};
}

std::optional<DistortionPoint> maxOutputLevel (const DeviceFactory& factory, double thdPercent, double lowestDbfs,
                                               double highestDbfs)
{
    // Down from the top in 3 dB steps to the first level below the limit: the overload crossing,
    // not the low-level one that hysteresis can cause.
    auto high = distortionAt (factory, highestDbfs);
    if (high.thdPercent < thdPercent)
        return std::nullopt;
    auto low = high;
    while (low.thdPercent >= thdPercent)
    {
        if (low.inputDbfs - 3.0 < lowestDbfs)
            return std::nullopt;
        high = low;
        low = distortionAt (factory, low.inputDbfs - 3.0);
    }
    // 12 halvings of 3 dB: the level to within 0.001 dB.
    for (int i = 0; i < 12; ++i)
    {
        const auto middle = distortionAt (factory, 0.5 * (low.inputDbfs + high.inputDbfs));
        (middle.thdPercent < thdPercent ? low : high) = middle;
    }
    return high;
}

WowFlutterResult wowFlutter (const DeviceFactory& factory, double levelDbfs)
{
    // The discriminator's filters take 50 ms of the signal before the track starts.
    const double trackSeconds = kReadSeconds + 2.0 * kGuardSeconds + 0.1;
    const auto out = settledOutput (
        factory, sine (samples (kSettleSeconds + trackSeconds), kFlutterToneHz, dbfsToAmplitude (levelDbfs)));
    const auto track = demodulateTone (out, kSampleRate, kFlutterToneHz);
    return {wowFlutterFigures (track), deviationSpectrum (track, 200.0)};
}

NoiseLevels idleNoise (const DeviceFactory& factory)
{
    const auto out = settledOutput (factory, std::vector<float> ((size_t)samples (kSettleSeconds + 2.0), 0.0f));
    return noiseLevels (out, kSampleRate);
}

} // namespace measure

#include "Measurements.h"

#include "Fft.h"
#include "ToneAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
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

std::vector<TransferPoint> noiseTransferFunction (const DeviceFactory& factory, double levelDbfs)
{
    constexpr int kWindows = 64;
    constexpr int kHop = kTransferWindow / 2;
    const int length = samples (kSettleSeconds) + kHop * (kWindows + 1);

    // Uniform noise from a fixed seed (xorshift32), scaled to the level's RMS.
    std::vector<float> input ((size_t)length);
    const double amplitude = dbfsToAmplitude (levelDbfs) * std::sqrt (3.0);
    std::uint32_t state = 0x1234567u;
    for (float& x : input)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        x = (float)(amplitude * ((double)state / 4294967295.0 * 2.0 - 1.0));
    }
    const auto output = settledOutput (factory, input);
    input.erase (input.begin(), input.begin() + samples (kSettleSeconds));

    std::vector<double> hann ((size_t)kTransferWindow);
    for (int i = 0; i < kTransferWindow; ++i)
        hann[(size_t)i] = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * i / kTransferWindow);

    const size_t bins = kTransferWindow / 2 + 1;
    std::vector<std::complex<double>> cross (bins);
    std::vector<double> power (bins);
    std::vector<double> x ((size_t)kTransferWindow), y ((size_t)kTransferWindow);
    for (int w = 0; w < kWindows; ++w)
    {
        for (int i = 0; i < kTransferWindow; ++i)
        {
            x[(size_t)i] = hann[(size_t)i] * input[(size_t)(w * kHop + i)];
            y[(size_t)i] = hann[(size_t)i] * output[(size_t)(w * kHop + i)];
        }
        const auto X = realSpectrum (x), Y = realSpectrum (y);
        for (size_t k = 0; k < bins; ++k)
        {
            cross[k] += std::conj (X[k]) * Y[k];
            power[k] += std::norm (X[k]);
        }
    }

    std::vector<TransferPoint> response;
    for (size_t k = 1; k < bins; ++k)
    {
        const double hz = (double)k * kSampleRate / kTransferWindow;
        if (hz >= 20.0 && hz <= 20000.0)
            response.push_back ({hz, amplitudeToDb (std::abs (cross[k]) / power[k])});
    }
    return response;
}

double deepestNotchDb (const std::vector<TransferPoint>& response, double lowHz, double highHz, double widthHz)
{
    double deepest = 0.0;
    for (const auto& point : response)
    {
        if (point.hz < lowHz || point.hz > highHz)
            continue;
        double around = point.gainDb;
        for (const auto& other : response)
            if (std::abs (other.hz - point.hz) <= widthHz)
                around = std::max (around, other.gainDb);
        deepest = std::max (deepest, around - point.gainDb);
    }
    return deepest;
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

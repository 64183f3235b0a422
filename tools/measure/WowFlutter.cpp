#include "WowFlutter.h"

#include "Fft.h"
#include "Weighting.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <numeric>

namespace measure
{

namespace
{
constexpr double kBandLowHz = 0.5, kBandHighHz = 200.0;

// The discriminator differentiates its phase by a first difference, whose gain falls as
// sin(πf/rate) / (πf/rate); dividing by it restores a true derivative.
double differenceDroop (double hz, double rate)
{
    const double x = std::numbers::pi * hz / rate;
    return x == 0.0 ? 1.0 : std::sin (x) / x;
}

// Second-order Butterworth magnitudes at both band edges.
double unweightedBandGain (double hz)
{
    const double lo = std::pow (hz / kBandLowHz, 2.0), hi = std::pow (hz / kBandHighHz, 2.0);
    return lo / std::sqrt (1.0 + lo * lo) / std::sqrt (1.0 + hi * hi);
}

std::vector<double> withoutMean (const std::vector<double>& x)
{
    const double mean = std::accumulate (x.begin(), x.end(), 0.0) / (double)x.size();
    std::vector<double> y (x);
    for (double& v : y)
        v -= mean;
    return y;
}

// Zero-phase filtering by a real gain curve, on a track padded to twice its length so that its end
// does not wrap around onto its start.
std::vector<double> filtered (const std::vector<double>& x, double rate, const std::function<double (double)>& gain)
{
    std::vector<double> padded (x);
    padded.resize (2 * x.size());
    auto bins = realSpectrum (padded);
    for (size_t k = 0; k < bins.size(); ++k)
    {
        const double hz = (double)k * rate / (double)padded.size();
        bins[k] *= gain (hz) / differenceDroop (hz, rate);
    }
    auto y = realSignal (bins, (int)padded.size());
    y.resize (x.size());
    return y;
}

struct ReadWindow
{
    size_t from, to;
};

ReadWindow readWindow (const DeviationTrack& track)
{
    const size_t length = (size_t)std::lround (kReadSeconds * track.rate);
    const size_t from = (track.deviation.size() - length) / 2;
    return {from, from + length};
}

void readFigures (const std::vector<double>& x, size_t from, size_t to, double& peak, double& rms)
{
    double sum = 0.0;
    peak = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        peak = std::max (peak, std::abs (x[i]));
        sum += x[i] * x[i];
    }
    peak *= 100.0;
    rms = 100.0 * std::sqrt (sum / (double)(to - from));
}
} // namespace

WowFlutterFigures wowFlutterFigures (const DeviationTrack& track)
{
    const auto window = readWindow (track);
    auto x = withoutMean (track.deviation);
    const size_t taper = window.from;
    for (size_t i = 0; i < taper; ++i)
    {
        const double gain = 0.5 - 0.5 * std::cos (std::numbers::pi * (double)i / (double)taper);
        x[i] *= gain;
        x[x.size() - 1 - i] *= gain;
    }

    WowFlutterFigures f;
    const auto weighted = filtered (x, track.rate, flutterWeightingGain);
    const auto unweighted = filtered (x, track.rate, unweightedBandGain);
    readFigures (weighted, window.from, window.to, f.weightedPeak, f.weightedRms);
    readFigures (unweighted, window.from, window.to, f.unweightedPeak, f.unweightedRms);
    return f;
}

std::vector<SpectrumLine> deviationSpectrum (const DeviationTrack& track, double highestHz)
{
    const auto window = readWindow (track);
    auto middle = withoutMean (
        std::vector<double> (track.deviation.begin() + (long)window.from, track.deviation.begin() + (long)window.to));

    const size_t n = middle.size();
    double windowSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (double)i / (double)n);
        middle[i] *= w;
        windowSum += w;
    }
    const auto bins = realSpectrum (middle);

    std::vector<SpectrumLine> lines;
    for (size_t k = 1; k < bins.size(); ++k)
    {
        const double hz = (double)k * track.rate / (double)n;
        if (hz > highestHz)
            break;
        lines.push_back ({hz, 100.0 * 2.0 * std::abs (bins[k]) / windowSum / differenceDroop (hz, track.rate)});
    }
    return lines;
}

} // namespace measure

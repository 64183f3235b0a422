#include "FrequencyDemodulator.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace measure
{

namespace
{
constexpr double kMiddleRate = 6000.0, kTrackRate = 1000.0;

// Windowed-sinc low-pass with a 4-term Blackman-Harris window (sidelobes below −92 dB), unity gain
// at 0 Hz.
std::vector<double> lowPassKernel (double rate, double cutoffHz, int taps)
{
    std::vector<double> h ((size_t)taps);
    const double fc = cutoffHz / rate, centre = (taps - 1) / 2.0;
    double sum = 0.0;
    for (int n = 0; n < taps; ++n)
    {
        const double d = n - centre, x = 2.0 * std::numbers::pi * n / (taps - 1);
        const double sinc = d == 0.0 ? 2.0 * fc : std::sin (2.0 * std::numbers::pi * fc * d) / (std::numbers::pi * d);
        const double window =
            0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2 * x) - 0.01168 * std::cos (3 * x);
        h[(size_t)n] = sinc * window;
        sum += h[(size_t)n];
    }
    for (double& v : h)
        v /= sum;
    return h;
}

// Filters and keeps every step-th output, from the first with a full history.
std::vector<double> decimate (const std::vector<double>& x, const std::vector<double>& h, int step)
{
    std::vector<double> y;
    for (size_t end = h.size(); end <= x.size(); end += (size_t)step)
    {
        // Four partial sums, so that the additions do not wait on each other.
        double acc[4] = {};
        const double* newest = x.data() + end - 1;
        size_t j = 0;
        for (; j + 4 <= h.size(); j += 4)
            for (size_t k = 0; k < 4; ++k)
                acc[k] += h[j + k] * newest[-(long)(j + k)];
        for (; j < h.size(); ++j)
            acc[0] += h[j] * newest[-(long)j];
        y.push_back ((acc[0] + acc[1]) + (acc[2] + acc[3]));
    }
    return y;
}
} // namespace

DeviationTrack demodulateTone (std::span<const float> signal, double sampleRate, double toneHz)
{
    // Two stages: to 6 kHz (flat to 500 Hz, the mixer's product at twice the tone frequency far
    // in the stop band), then to 1 kHz (flat to about 270 Hz, stop band from 430 Hz).
    const auto first = lowPassKernel (sampleRate, 2000.0, 127);
    const auto second = lowPassKernel (kMiddleRate, 350.0, 301);
    const int firstStep = (int)std::lround (sampleRate / kMiddleRate), secondStep = (int)(kMiddleRate / kTrackRate);

    // The local oscillator turns by rotation rather than library calls; over a minute of signal
    // its amplitude drifts by less than 1e-9.
    const double w = 2.0 * std::numbers::pi * toneHz / sampleRate;
    const std::complex<double> turn = std::polar (1.0, -w);
    std::complex<double> oscillator = 1.0;
    std::vector<double> inPhase (signal.size()), quadrature (signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
    {
        inPhase[i] = signal[i] * oscillator.real();
        quadrature[i] = signal[i] * oscillator.imag();
        oscillator *= turn;
    }
    const auto i1 = decimate (decimate (inPhase, first, firstStep), second, secondStep);
    const auto q1 = decimate (decimate (quadrature, first, firstStep), second, secondStep);

    // Phase step between neighbouring points: the frequency offset, with no unwrapping needed while
    // the deviation stays below ±500 Hz.
    DeviationTrack track{kTrackRate, {}};
    for (size_t m = 1; m < i1.size(); ++m)
    {
        const std::complex<double> now (i1[m], q1[m]), before (i1[m - 1], q1[m - 1]);
        const double phaseStep = std::arg (now * std::conj (before));
        track.deviation.push_back (phaseStep * kTrackRate / (2.0 * std::numbers::pi) / toneHz);
    }
    return track;
}

} // namespace measure

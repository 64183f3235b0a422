#include "NoiseLevel.h"

#include "Fft.h"
#include "Weighting.h"

#include <cmath>
#include <limits>
#include <vector>

namespace measure
{

namespace
{
double meanSquareToDbfs (double meanSquare)
{
    return meanSquare > 0.0 ? 10.0 * std::log10 (2.0 * meanSquare) : -std::numeric_limits<double>::infinity();
}
} // namespace

NoiseLevels noiseLevels (std::span<const float> signal, double sampleRate)
{
    const size_t n = signal.size();
    const auto bins = realSpectrum (std::vector<double> (signal.begin(), signal.end()));

    // Parseval: the mean square is the sum over the one-sided spectrum of 2·|X|²/n² (bin 0 and, for
    // even n, the Nyquist bin count once); neither lies inside 20 Hz … 20 kHz.
    double band = 0.0, weighted = 0.0;
    for (size_t k = 1; k < bins.size(); ++k)
    {
        const double hz = (double)k * sampleRate / (double)n;
        const double power = 2.0 * std::norm (bins[k]) / ((double)n * (double)n);
        if (hz >= 20.0 && hz <= 20000.0)
            band += power;
        const double a = aWeightingGain (hz);
        weighted += power * a * a;
    }
    return {meanSquareToDbfs (band), meanSquareToDbfs (weighted)};
}

} // namespace measure

#pragma once

#include <complex>
#include <vector>

namespace measure
{

// Spectrum of a real signal: bins 0 … n/2 of its discrete Fourier transform, unscaled.
std::vector<std::complex<double>> realSpectrum (const std::vector<double>& signal);

// The real signal of length n whose spectrum is `bins` (n/2 + 1 of them), scaled by 1/n so that
// realSignal (realSpectrum (x), x.size()) gives x back.
std::vector<double> realSignal (const std::vector<std::complex<double>>& bins, int n);

} // namespace measure

#include "Fft.h"

#include <fftw3.h>

namespace measure
{

// FFTW_ESTIMATE plans depend only on the size, so a run gives the same bits every time; measured
// plans may pick a different algorithm from one run to the next.
std::vector<std::complex<double>> realSpectrum (const std::vector<double>& signal)
{
    const int n = (int)signal.size();
    std::vector<double> in (signal);
    std::vector<std::complex<double>> out ((size_t)n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d (n, in.data(), reinterpret_cast<fftw_complex*> (out.data()), FFTW_ESTIMATE);
    fftw_execute (plan);
    fftw_destroy_plan (plan);
    return out;
}

std::vector<double> realSignal (const std::vector<std::complex<double>>& bins, int n)
{
    std::vector<std::complex<double>> in (bins); // the inverse transform overwrites its input
    in.resize ((size_t)n / 2 + 1);
    std::vector<double> out ((size_t)n);
    fftw_plan plan = fftw_plan_dft_c2r_1d (n, reinterpret_cast<fftw_complex*> (in.data()), out.data(), FFTW_ESTIMATE);
    fftw_execute (plan);
    fftw_destroy_plan (plan);
    for (double& x : out)
        x /= n;
    return out;
}

} // namespace measure

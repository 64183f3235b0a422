#include "BypassFade.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kFadeSeconds = 0.01;
// Longer than the engine's delay (8 ms and the deepest wow) takes to fill.
constexpr double kWarmUpSeconds = 0.02;
} // namespace

void BypassFade::prepare (double sampleRate) noexcept
{
    const auto newLength = std::max (1, (int)std::lround (kFadeSeconds * sampleRate));
    wetSamples = (int)((long long)wetSamples * newLength / fadeLength);
    fadeLength = newLength;
    warmUpLength = (int)std::lround (kWarmUpSeconds * sampleRate);
    warmUpLeft = 0;
}

void BypassFade::settleAt (bool bypassed) noexcept
{
    wetSamples = bypassed ? 0 : fadeLength;
    warmUpLeft = 0;
}

bool BypassFade::settledAt (bool bypassed) const noexcept
{
    return bypassed ? wetSamples == 0 && warmUpLeft == 0 : wetSamples == fadeLength;
}

void BypassFade::process (brindle::Velto& engine, LatencyLine& line, int inputDelay, float* left, float* right,
                          int numSamples, bool bypassed, double& sumIn, double& sumOut) noexcept
{
    if (wetSamples == 0 && warmUpLeft == 0 && !bypassed)
    {
        engine.reset();
        warmUpLeft = warmUpLength;
    }

    const int numChannels = right != nullptr ? 2 : 1;

    for (int start = 0; start < numSamples; start += kPiece)
    {
        const int n = std::min (kPiece, numSamples - start);
        float* const channels[2]{left + start, right != nullptr ? right + start : nullptr};

        // The input as the engine reads it: a NaN or infinite sample is silence there, and here too.
        for (int c = 0; c < numChannels; ++c)
        {
            for (int i = 0; i < n; ++i)
            {
                const auto x = channels[c][i];
                dry[(size_t)c][(size_t)i] = std::isfinite (x) ? x : 0.0f;
                sumIn += (double)dry[(size_t)c][(size_t)i] * dry[(size_t)c][(size_t)i];
            }
        }
        float* const input[2]{dry[0].data(), dry[1].data()};
        line.delay (input, numChannels, n, inputDelay);

        if (wetSamples > 0 || !bypassed)
            engine.process (channels[0], channels[1], n);

        blend (channels, numChannels, n, bypassed, sumOut);
    }
}

void BypassFade::blend (float* const* channels, int numChannels, int n, bool bypassed, double& sumOut) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        if (bypassed)
        {
            // A warm-up cut short is started afresh, with a clean engine, when the bypass ends.
            warmUpLeft = 0;
            wetSamples = std::max (0, wetSamples - 1);
        }
        else if (warmUpLeft > 0)
            --warmUpLeft;
        else
            wetSamples = std::min (fadeLength, wetSamples + 1);

        const auto wetShare = (float)wetSamples / (float)fadeLength;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto input = dry[(size_t)c][(size_t)i];
            // With no share left the engine did not run on this piece: the input passes as it is.
            const auto output = wetSamples > 0 ? input + wetShare * (channels[c][i] - input) : input;
            channels[c][i] = output;
            sumOut += (double)output * output;
        }
    }
}

#include "EngineDevice.h"
#include "Measurements.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

using namespace measure;

// The notch finder against a comb of known depth, then the engine at Mix 50: the dry path as it is
// combs with the delayed wet one; aligned, it does not.
TEST (MixResponse, FindsTheNotchesOfASignalMixedWithADelayedCopy)
{
    const auto delayed = testsignals::delayLine ([] (long) { return 399.0; });
    const DeviceFactory halfAndHalf = [delayed]
    {
        auto device = delayed();
        return Device (
            [device] (float* samples, int count) mutable
            {
                std::vector<float> dry (samples, samples + count);
                device (samples, count);
                for (int i = 0; i < count; ++i)
                    samples[i] = 0.5f * dry[(size_t)i] + 0.5f * samples[i];
            });
    };
    EXPECT_LT (deepestNotchDb (noiseTransferFunction (delayed, -20.0), 50.0, 2000.0, 150.0), 1.0);
    EXPECT_GT (deepestNotchDb (noiseTransferFunction (halfAndHalf, -20.0), 50.0, 2000.0, 150.0), 30.0);
}

TEST (MixResponse, AligningTheDryPathLeavesNoNotchDeeperThanThreeDecibels)
{
    const auto response = [] (bool aligned)
    { return noiseTransferFunction (tapeEngine ({0, 0.0, 30.0, 0.0, 50.0, aligned}), -20.0); };
    EXPECT_LT (deepestNotchDb (response (true), 30.0, 16000.0, 150.0), 3.0);
    EXPECT_GT (deepestNotchDb (response (false), 50.0, 2000.0, 150.0), 20.0);
}

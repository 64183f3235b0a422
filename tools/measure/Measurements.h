#pragma once

#include "NoiseLevel.h"
#include "WowFlutter.h"

#include <functional>
#include <optional>
#include <vector>

namespace measure
{

// Everything is measured at this rate, mono.
constexpr double kSampleRate = 48000.0;

// A device under test processes a mono stream in place, block after block; a factory makes a fresh
// one (cleared state, the same random sequence) for every measurement point.
using Device = std::function<void (float* samples, int count)>;
using DeviceFactory = std::function<Device()>;

// Stepped sine: output level of a fitted tone over input level, dB, once the device has settled.
double frequencyResponseDb (const DeviceFactory& factory, double hz, double levelDbfs);

// White-noise transfer function: the output's cross-spectrum with the input over the input's
// spectrum (Welch: Hann windows of kTransferWindow samples, half overlapping), as gain in dB per
// FFT bin from 20 Hz to 20 kHz, once the device has settled. Shows what stepped sines miss, such as
// the notches of a signal mixed with a delayed copy of itself.
constexpr int kTransferWindow = 8192;

struct TransferPoint
{
    double hz = 0.0;
    double gainDb = 0.0;
};

std::vector<TransferPoint> noiseTransferFunction (const DeviceFactory& factory, double levelDbfs);

// The deepest notch between lowHz and highHz: how far a point lies below the highest point within
// widthHz either side of it, dB.
double deepestNotchDb (const std::vector<TransferPoint>& response, double lowHz, double highHz, double widthHz);

constexpr double kDistortionToneHz = 1000.0;
constexpr int kHighestHarmonic = 20; // up to 20 kHz

struct DistortionPoint
{
    double inputDbfs = 0.0;
    double outputDbfs = 0.0; // level of the fundamental
    double thdPercent = 0.0;
    double h2Db = 0.0; // relative to the fundamental
    double h3Db = 0.0;
};

DistortionPoint distortionAt (const DeviceFactory& factory, double inputDbfs);

// The maximum output level: the highest input level between `lowestDbfs` and `highestDbfs` where
// THD rises through `thdPercent`, to within 0.001 dB; none if THD stays below it up to the highest
// level or above it down to the lowest.
std::optional<DistortionPoint> maxOutputLevel (const DeviceFactory& factory, double thdPercent, double lowestDbfs,
                                               double highestDbfs);

constexpr double kFlutterToneHz = 3150.0;

struct WowFlutterResult
{
    WowFlutterFigures figures;
    std::vector<SpectrumLine> spectrum;
};

WowFlutterResult wowFlutter (const DeviceFactory& factory, double levelDbfs);

// Noise at the output with digital silence at the input.
NoiseLevels idleNoise (const DeviceFactory& factory);

} // namespace measure

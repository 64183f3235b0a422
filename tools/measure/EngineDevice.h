#pragma once

#include "Measurements.h"

#include <array>

namespace measure
{

// The tape formulations in the engine's index order.
constexpr std::array<const char*, 3> kTapeNames{"Ferric", "Chrome", "Metal"};

// Engine controls in the plug-in's percentages; the datasheet measures at Mix 100 %.
struct TapeSettings
{
    int tape = 0;
    double wobblePercent = 0.0;
    double wearPercent = 0.0;
    double drivePercent = 0.0;
    double mixPercent = 100.0;
    bool alignDry = false;
};

// A freshly constructed brindle::Velto at 48 kHz, mono, with denormals flushed as the host does.
// Construction seeds its random generator, so every point hears the same hiss and wander.
DeviceFactory tapeEngine (const TapeSettings& settings);

} // namespace measure

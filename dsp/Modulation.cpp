#include "Modulation.h"

#include <cmath>

namespace brindle
{

ModulationConstants modulationConstants (float fs)
{
    constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
    return { (0.8f / fs) * twoPi,
             (10.0f / fs) * twoPi,
             1.0f - std::exp (-twoPi * 140.0f / fs),
             0.008f * fs };
}

} // namespace brindle

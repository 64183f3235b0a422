/*
 * Derives the modulation's per-block constants from the sample rate: the oscillator increments,
 * the scrape coefficient and the base delay in samples.
 */
#include "Modulation.h"

#include "Flutter.h"
#include "Wow.h"

#include <cmath>

namespace brindle
{

ModulationConstants modulationConstants (float fs)
{
    return { (kWowHz / fs) * kTwoPi, (kFlutterHz / fs) * kTwoPi, onePoleCoefficient (kScrapeHz, fs),
             kBaseDelaySeconds * fs };
}

} // namespace brindle

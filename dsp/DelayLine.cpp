#include "DelayLine.h"

#include <cmath>

namespace brindle
{

float delayLineStep (std::vector<float>& delay, int& writePos, int delayLength, float x, float delaySamples)
{
    // fmin/fmax rather than std::min/max: a NaN delay lands on the clamp instead of reaching the
    // index arithmetic below.
    float d = std::fmin (delaySamples, (float) (delayLength - 2));
    d = std::fmax (d, 1.0f);

    // Writing first makes a delay of exactly one sample return the previous input.
    delay[(size_t) writePos] = x;

    float readPos = (float) writePos - d;
    while (readPos < 0.0f)
        readPos += (float) delayLength;

    // The modulo catches a read position that rounded up to delayLength itself.
    const int whole = (int) readPos;
    const int i0 = whole % delayLength;
    const int i1 = (i0 + 1) % delayLength;
    const float frac = readPos - (float) whole;
    const float y = delay[(size_t) i0] * (1.0f - frac) + delay[(size_t) i1] * frac;

    writePos = writePos + 1 == delayLength ? 0 : writePos + 1;
    return y;
}

} // namespace brindle

#pragma once

#include "TapeControls.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace brindle
{

// The block's constants and the tone values of a held wear and drive, kept from block to block and
// worked out again only when what they come from changes: their dozen library calls cost more than
// a short block's samples.
class BlockValues
{
public:
    const BlockConstants& constants (float fs, int tape)
    {
        const int pinned = std::clamp (tape, 0, 2);
        // Compared bit for bit, as the tone values below are.
        if (! (known && std::bit_cast<std::uint32_t> (fs) == std::bit_cast<std::uint32_t> (rate)
               && pinned == formulation))
        {
            block = blockConstants (fs, pinned);
            rate = fs;
            formulation = pinned;
            known = true;
            toneKnown = false;
        }
        return block;
    }

    // For wear and drive holding still at these values, at the rate and formulation constants() was
    // last asked for. Compared bit for bit, so that a NaN or a signed zero is never mistaken for another.
    const SampleControls& heldTone (float wear, float drive)
    {
        const std::uint32_t wearBits = std::bit_cast<std::uint32_t> (wear);
        const std::uint32_t driveBits = std::bit_cast<std::uint32_t> (drive);
        if (! (toneKnown && wearBits == toneWear && driveBits == toneDrive))
        {
            tone = sampleControls (block, rate, wear, 0.0f, drive);
            toneWear = wearBits;
            toneDrive = driveBits;
            toneKnown = true;
        }
        return tone;
    }

private:
    bool known = false;
    float rate = 0.0f;
    int formulation = 0;
    BlockConstants block {};

    bool toneKnown = false;
    std::uint32_t toneWear = 0, toneDrive = 0;
    SampleControls tone {};
};

} // namespace brindle

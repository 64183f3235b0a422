#pragma once

#include "Lanes.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace brindle
{

// The controls a caller sets before each block; the engine glides to them across the block. The
// defaults are the plug-in's.
struct Controls
{
    float wobble = 0.25f; // pitch wobble, 0 to 1
    float wear = 0.3f;    // tape wear, 0 to 1
    float mix = 1.0f;     // wet share, 0 (dry) to 1 (wet)
    float drive = 0.0f;   // 0 to +12 dB into the saturator, 0 to 1
    int tape = 0;         // formulation: 0 Ferric, 1 Chrome, 2 Metal
};

// The four continuous controls of one sample.
struct GlidedControls
{
    float wobble, wear, mix, drive;
};

// A block's linear glide from the controls the last block ended on to the new ones, by repeated
// addition, so that the last sample lands on the new value (up to that addition's rounding) and the
// next block starts again from it exactly. The first block after `restart` holds its controls. What
// it gives is pinned to 0…1, so controls outside that range act as its ends.
struct ControlRamp
{
    GlidedControls value {};      // the running values, one step behind the next sample's
    GlidedControls step {};
    GlidedControls reached {};    // where the last block ended
    bool hasReached = false;

    void restart() { hasReached = false; }

    // Sets the glide for a block of n samples towards `target`.
    void begin (const Controls& target, int n)
    {
        const GlidedControls next { target.wobble, target.wear, target.mix, target.drive };
        if (! hasReached)
        {
            reached = next;
            hasReached = true;
        }
        value = reached;
        step = { next.wobble - reached.wobble, next.wear - reached.wear, next.mix - reached.mix,
                 next.drive - reached.drive };
        // A division by one changes nothing; a 1-sample block skips its wait.
        if (n != 1)
        {
            const float samples = (float) n;
            step = { step.wobble / samples, step.wear / samples, step.mix / samples, step.drive / samples };
        }
        reached = next;
    }

    // The next sample's values.
    GlidedControls advance()
    {
        move();
        return current();
    }

    // On to the next sample, leaving `value` as the sum has it: for loops that pin many samples'
    // values to the range at once, with inRange.
    void move()
    {
        value.wobble += step.wobble;
        value.wear += step.wear;
        value.mix += step.mix;
        value.drive += step.drive;
    }

    // The values of the sample advance last gave.
    GlidedControls current() const { return inRange (value); }

    // What advance would give next, without moving: the whole block's values when nothing moves.
    GlidedControls peek() const
    {
        return inRange ({ value.wobble + step.wobble, value.wear + step.wear, value.mix + step.mix,
                          value.drive + step.drive });
    }

    // Any control moving this block; held ones need no per-sample stepping.
    bool moves() const { return ! (still (step.wobble) && still (step.wear) && still (step.mix) && still (step.drive)); }

    // Wear or drive moving: the tone values derived from them change within the block.
    bool toneMoves() const { return ! (still (step.wear) && still (step.drive)); }

    // A step of exactly zero (either sign); NaN moves. By the bits below the sign, which short blocks
    // ask for every block: a shift and a test instead of fpclassify's chain of comparisons.
    static bool still (float stepValue) { return (std::bit_cast<std::uint32_t> (stepValue) << 1) == 0; }

    // Each value pinned to 0…1: the repeated addition drifts past a long glide's end (wear 0 → 1 over
    // 48 000 samples would end at 1.000645). Values inside the range pass unchanged.
    static GlidedControls inRange (const GlidedControls& v)
    {
        return { clampUnit (v.wobble), clampUnit (v.wear), clampUnit (v.mix), clampUnit (v.drive) };
    }
};

} // namespace brindle

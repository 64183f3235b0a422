#pragma once

namespace brindle
{

// The four controls gliding linearly across a block by repeated addition.
struct Glide
{
    float wobble, wear, mix, drive;
    float wobbleStep, wearStep, mixStep, driveStep;

    void advance()
    {
        wobble += wobbleStep;
        wear += wearStep;
        mix += mixStep;
        drive += driveStep;
    }

    // Any control moving this block; held ones need no per-sample stepping.
    bool moves() const { return wobbleStep != 0.0f || wearStep != 0.0f || mixStep != 0.0f || driveStep != 0.0f; }

    // Wear or drive moving: the tone values derived from them change within the block.
    bool toneMoves() const { return wearStep != 0.0f || driveStep != 0.0f; }
};

} // namespace brindle

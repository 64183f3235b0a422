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
};

} // namespace brindle

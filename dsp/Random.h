#pragma once

#include <cstdint>

namespace brindle
{

// xorshift32 (shifts 13, 17, 5): cheap, allocation-free and identical on every platform, so two
// engines fed the same input produce the same samples. A non-zero state never reaches zero.
constexpr std::int32_t nextRandomBits (std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (std::int32_t) state;
}

// The state `steps` draws later, without the draws' chain of dependent shifts: xorshift is linear
// over the bits of the state, so the state after n steps is the XOR of what n steps make of each of
// its four bytes alone, which a table holds. Loops that draw a fixed number of values per sample use
// it to carry the state to the next sample while the draws themselves proceed off that path.
template <int steps>
struct RandomJump
{
    std::uint32_t byteImages[4][256] {};

    constexpr RandomJump()
    {
        for (int b = 0; b < 4; ++b)
            for (std::uint32_t v = 0; v < 256; ++v)
            {
                std::uint32_t s = v << (8 * b);
                for (int k = 0; k < steps; ++k)
                    nextRandomBits (s);
                byteImages[b][v] = s;
            }
    }

    std::uint32_t operator() (std::uint32_t s) const
    {
        return byteImages[0][s & 0xffu] ^ byteImages[1][(s >> 8) & 0xffu] ^ byteImages[2][(s >> 16) & 0xffu]
               ^ byteImages[3][s >> 24];
    }
};

template <int steps>
inline constexpr RandomJump<steps> randomJump {};

// The next draw as a value in [−1, 1].
inline float nextRandom (std::uint32_t& state)
{
    return (float) nextRandomBits (state) * 0x1p-31f;
}

} // namespace brindle

#pragma once

#include <cstdint>

namespace brindle
{

// xorshift32 (shifts 13, 17, 5): cheap, allocation-free and identical on every platform, so two
// engines fed the same input produce the same samples. A non-zero state never reaches zero.
inline std::int32_t nextRandomBits (std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (std::int32_t) state;
}

// The next draw as a value in [−1, 1].
inline float nextRandom (std::uint32_t& state)
{
    return (float) nextRandomBits (state) * 0x1p-31f;
}

} // namespace brindle

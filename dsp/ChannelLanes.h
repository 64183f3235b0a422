#pragma once

#include "EngineState.h"
#include "Simd.h"

namespace brindle::inline BRINDLE_TARGET
{

// One float of a per-channel effect's state for both channels side by side in the low lanes of a
// vector, so that one step runs both channels' recursions at once, and back. In mono the second lane
// carries the idle second channel's value along: computed, never stored.
template <typename Effect>
simd::Float4 loadChannelLanes (const Channels& channels, Effect ChannelState::*effect, float Effect::*field)
{
    const float lanes[4] = { channels[0].*effect.*field, channels[1].*effect.*field, 0.0f, 0.0f };
    return simd::load (lanes);
}

template <int numChannels, typename Effect>
void storeChannelLanes (Channels& channels, Effect ChannelState::*effect, float Effect::*field, simd::Float4 values)
{
    alignas (16) float lanes[4];
    simd::store (lanes, values);
    for (int c = 0; c < numChannels; ++c)
        channels[(size_t) c].*effect.*field = lanes[c];
}

} // namespace brindle::inline BRINDLE_TARGET

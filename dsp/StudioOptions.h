#pragma once

#include "OS4.h"
#include "Wow.h"

#include <algorithm>
#include <cmath>

namespace brindle
{

// Two options for engineers, off unless switched on. Off, every sample is as without them.
struct StudioOptions
{
    // The dry signal delayed by the wet path's base delay (see alignedDryLatency), which the caller
    // reports to the host as latency: the mix then blends two copies in time.
    bool alignDry = false;
    // Both channels read the wow and flutter at the same phase, as a cassette's two tracks share one
    // transport: a mono source stays mono.
    bool linkedWow = false;
};

// The wet path's base delay in whole samples at rate fs: the delay line's centre plus the
// oversampler's delay.
inline int alignedDryLatency (float fs)
{
    return (int) std::lround (kBaseDelaySeconds * fs) + OS4::delaySamples;
}

// An option moving between off (0) and on (1) over a fixed number of samples. Counted in whole
// samples, so that the ends are exact and every way of splitting a stream into blocks gives the
// same values.
struct OptionFade
{
    int position = 0; // 0 … length
    int length = 1;

    void prepare (int newLength, bool on)
    {
        length = std::max (1, newLength);
        settle (on);
    }

    void settle (bool on) { position = on ? length : 0; }

    bool settledAt (bool on) const { return position == (on ? length : 0); }

    // The position `samples` samples on, moving towards `on`.
    int after (int samples, bool on) const
    {
        return on ? std::min (length, position + samples) : std::max (0, position - samples);
    }

    float share (int at) const { return (float) at / (float) length; }
};

// How long each option takes to switch: the dry path crossfades over 10 ms so that it does not
// click; the right channel's phases glide over 50 ms, a short, slight pitch bend instead of a jump
// in its delay.
inline constexpr float kDryAlignFadeSeconds = 0.01f;
inline constexpr float kWowLinkFadeSeconds = 0.05f;

// The options and their fades, carried from block to block.
struct StudioState
{
    StudioOptions options;
    OptionFade dryAlignment;
    OptionFade wowLink;
    int dryLatency = 0; // samples

    void prepare (float fs)
    {
        dryLatency = alignedDryLatency (fs);
        dryAlignment.prepare ((int) std::lround (kDryAlignFadeSeconds * fs), options.alignDry);
        wowLink.prepare ((int) std::lround (kWowLinkFadeSeconds * fs), options.linkedWow);
    }

    void settle()
    {
        dryAlignment.settle (options.alignDry);
        wowLink.settle (options.linkedWow);
    }

    bool dryAligning() const { return options.alignDry || ! dryAlignment.settledAt (false); }
};

// The dry sample at one point of the fade: the input x, the aligned copy, or a blend of the two.
inline float alignedDrySample (float x, float aligned, float share)
{
    return (1.0f - share) * x + share * aligned;
}

// The right channel's phase offset at one point of the link fade: the full offset unlinked, none linked.
inline float linkedOffset (float offset, float linkShare)
{
    return offset * (1.0f - linkShare);
}

} // namespace brindle

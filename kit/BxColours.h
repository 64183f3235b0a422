#pragma once

#include <juce_graphics/juce_graphics.h>

// The house colours shared by every Brindle product, written as ARGB (alpha in the top byte).
namespace Bx
{
struct Palette
{
    static inline const juce::Colour orange{0xFFF56B0F};
    static inline const juce::Colour orangeDark{0xFFDB5408};
    static inline const juce::Colour ink{0xFF191613};
    static inline const juce::Colour plateDark{0xFF1C1C21};
    static inline const juce::Colour plateSlate{0xFF252629};
    static inline const juce::Colour plateCream{0xFFE3E0D6};
    static inline const juce::Colour plateTan{0xFFE0D1B0};
    static inline const juce::Colour cream{0xFFE9E8E6};
    static inline const juce::Colour greyMid{0xFF706B63};
    static inline const juce::Colour greyLight{0xFFB9B9BD};
    static inline const juce::Colour labelGrey{0xFF8E8E93};
    static inline const juce::Colour ledOff{0xFF35353B};
    static inline const juce::Colour ledOn{0xFF34C759};
    static inline const juce::Colour ledAmber{0xFFFFCC00};
    static inline const juce::Colour lampRed{0xFFE53935};
    static inline const juce::Colour cyan{0xFF80D9E8};
    static inline const juce::Colour mint{0xFF8CD4B8};
    static inline const juce::Colour lilac{0xFF9EB8F2};
    static inline const juce::Colour gold{0xFFF2C75C};
    static inline const juce::Colour brownTitle{0xFF4A3B21};
    static inline const juce::Colour brandRed{0xFF8F2417};
    static inline const juce::Colour walnut{0xFF5A3A1E};
};

// Knob-cap colours.
struct Cap
{
    static inline const juce::Colour blue{0xFF2F6DB5};
    static inline const juce::Colour red{0xFFC7342A};
    static inline const juce::Colour green{0xFF2E8B57};
    static inline const juce::Colour yellow{0xFFE2B41F};
    static inline const juce::Colour grey{0xFF9C9EA2};
    static inline const juce::Colour orange{0xFFE8772A};
    static inline const juce::Colour cream{0xFFEDE7D6};
    static inline const juce::Colour black{0xFF1A1A1B};
    static inline const juce::Colour lilac{0xFF8E9BE6};
};

inline const juce::Colour calmoraTitle{0xFFFFFFFF};

// Both recesses are black; only their depth (alpha) differs.
inline const juce::Colour darkRecess{0x3D000000};
inline const juce::Colour lightRecess{0x13000000};

// Luma-like brightness in 0..1, alpha ignored. The kit treats a plate as light above 0.55 and
// an ear or raised module as light above 0.6.
float perceivedBrightness (juce::Colour colour);
} // namespace Bx

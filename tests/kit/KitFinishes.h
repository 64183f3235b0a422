#pragma once

#include <kit/BxTheme.h>

// Finishes the kit tests and sample pictures draw with.
namespace kittest
{
// Velto's own: dark brushed plate, dark ears, recessed wells.
inline Bx::Finish veltoFinish()
{
    return {juce::Colour (0xff1d1614),
            juce::Colour (0xff120e0c),
            juce::Colour (0xff1a1310),
            juce::Colour (0xff8e7f72),
            Bx::darkRecess,
            juce::Colour (0xfff4ecdc),
            juce::Colour (0xff9d9587),
            juce::Colour (0xffc8892f),
            juce::Colour (0xffff9636),
            0.05f,
            true,
            false,
            false,
            juce::Colour (0xfff4ecdc),
            juce::Colour (0xff9e2436)};
}

// A light cream plate between walnut cheeks, with raised modules.
inline Bx::Finish creamWoodFinish()
{
    return {Bx::Palette::plateCream,
            juce::Colour (0xffd2cdbf),
            Bx::Palette::greyLight,
            Bx::Palette::ink,
            juce::Colour (0xff34302b),
            Bx::Palette::ink,
            Bx::Palette::greyMid,
            Bx::Palette::brownTitle,
            Bx::Palette::orange,
            0.06f,
            false,
            true,
            true,
            Bx::Palette::cream,
            juce::Colour (0x00000000)};
}

// A flat plate without texture, for measuring what lies on top of it.
inline Bx::Finish flatFinish (juce::Colour plate)
{
    auto finish = veltoFinish();
    finish.plateTop = plate;
    finish.plateBottom = plate;
    finish.grain = 0.0f;
    finish.brushed = false;
    return finish;
}
} // namespace kittest

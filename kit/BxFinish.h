#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Bx
{
// How one product's rack panel is finished. Field order matters: products fill it by aggregate
// initialisation.
struct Finish
{
    juce::Colour plateTop; // its brightness picks the light or dark treatment of overlays
    juce::Colour plateBottom;
    juce::Colour ear;
    juce::Colour earText;
    juce::Colour well; // recessed well fill, or raised module body
    juce::Colour text; // carried for the product; the kit does not read it
    juce::Colour textDim;
    juce::Colour title;
    juce::Colour accent; // carried for the product; the kit does not read it
    float grain = 0.0f;  // opacity of the grain texture, 0..1
    bool brushed = false;
    bool woodCheeks = false; // wooden cheeks instead of rack ears, and narrower sides
    bool raisedModules = false;
    juce::Colour moduleText;
    juce::Colour wellText; // transparent means "use textDim"
};
} // namespace Bx

#pragma once

#include "ArtCanvas.h"

// The faceplate is painted back to front by these, in this order.
namespace FaceParts
{
void panel (ArtCanvas& canvas);
void vents (ArtCanvas& canvas);
void rackHandles (ArtCanvas& canvas);
void meterWindows (ArtCanvas& canvas);
void cassetteWindow (ArtCanvas& canvas);
void tapeSelector (ArtCanvas& canvas);
void knobSeats (ArtCanvas& canvas);
void lamp (ArtCanvas& canvas);
void legends (ArtCanvas& canvas);
void namePlate (ArtCanvas& canvas);
} // namespace FaceParts

// Colours of the printed legends and the metal, shared by the parts.
namespace FaceInk
{
inline const juce::Colour cream{0xffeadfc8};
inline const juce::Colour dim{0xff9d9080};
inline const juce::Colour accent{0xffe8973a};
inline const juce::Colour hole{0xff0b0806};
} // namespace FaceInk

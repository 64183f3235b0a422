#include "BxArt.h"

#include <BinaryData.h>

namespace Art
{
const juce::Image& wood()
{
    // Our own copy keeps the pixels alive even when the image cache purges its entries.
    static const juce::Image image =
        juce::ImageCache::getFromMemory (BinaryData::fx_wood_png, BinaryData::fx_wood_pngSize);
    return image;
}
} // namespace Art

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Helpers for checking what the kit draws: render into software images and compare pixels.
namespace kittest
{
template <typename Draw>
juce::Image render (int width, int height, Draw&& draw, juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    draw (g);
    return image;
}

inline float luma (juce::Colour c)
{
    return 0.299f * (float)c.getRed() + 0.587f * (float)c.getGreen() + 0.114f * (float)c.getBlue();
}

// Channel-by-channel closeness, for colours read back from premultiplied pixels.
inline bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// The smallest rectangle holding every pixel that differs between two images of one size.
inline juce::Rectangle<int> differenceBounds (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    juce::Rectangle<int> bounds;
    bool any = false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y).getARGB();
            const auto q = b.getPixelAt (x, y).getARGB();
            bool differs = false;

            for (int shift = 0; shift < 32; shift += 8)
                differs = differs || std::abs ((int)((p >> shift) & 0xff) - (int)((q >> shift) & 0xff)) > tolerance;

            if (differs)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                bounds = any ? bounds.getUnion (pixel) : pixel;
                any = true;
            }
        }

    return bounds;
}

inline bool identical (const juce::Image& a, const juce::Image& b)
{
    return a.getBounds() == b.getBounds() && differenceBounds (a, b).isEmpty();
}

inline juce::Image crop (const juce::Image& image, juce::Rectangle<int> area)
{
    return image.getClippedImage (area).createCopy();
}
} // namespace kittest

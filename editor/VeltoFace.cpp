#include "VeltoFace.h"

#include "FaceplateArt.h"

#include <algorithm>
#include <vector>

namespace
{
// High-quality copies of artworks at the pixel sizes they are shown at, shared by every face in
// the process: the message thread resamples the 2000 × 1280 artwork once per size and display
// scale, and every paint after that is a plain copy of pixels. The last few sizes are kept, so
// editors open side by side at two sizes do not take turns resampling.
const juce::Image& scaledArtwork (const juce::Image& artwork, int width, int height)
{
    struct Copy
    {
        juce::Image artwork, scaled;
    };
    static std::vector<Copy> copies;
    constexpr size_t kKept = 3;

    for (auto it = copies.begin(); it != copies.end(); ++it)
        if (it->artwork == artwork && it->scaled.getWidth() == width && it->scaled.getHeight() == height)
        {
            std::rotate (copies.begin(), it, it + 1);
            return copies.front().scaled;
        }

    if (copies.size() == kKept)
        copies.pop_back();

    copies.insert (copies.begin(), {artwork, artwork.rescaled (width, height, juce::Graphics::highResamplingQuality)});
    return copies.front().scaled;
}
} // namespace

VeltoFace::VeltoFace()
{
    setOpaque (true);
}

void VeltoFace::paint (juce::Graphics& g)
{
    if (image.isValid())
        paintArtwork (g);
    else
        g.fillAll (juce::Colour (0xff17110c));

    paintNamePatch (g);
    paintMark (g);
}

void VeltoFace::setMark (const juce::String& text)
{
    if (text != mark)
    {
        mark = text;
        repaint ((kMarkArt * ((float)getWidth() / kFaceDesignWidth)).getSmallestIntegerContainer().expanded (1));
    }
}

void VeltoFace::paintMark (juce::Graphics& g) const
{
    if (mark.isEmpty())
        return;

    const auto s = (float)getWidth() / kFaceDesignWidth;
    g.setColour (juce::Colour (0xccc8892f));
    g.setFont (font.withHeight (kMarkArt.getHeight() * s).withExtraKerningFactor (kLogoSubtitleKerning));
    g.drawText (mark, kMarkArt * s, juce::Justification::centredRight, false);
}

void VeltoFace::paintArtwork (juce::Graphics& g) const
{
    // Stretched to the face's bounds in the pixels of the display: one image pixel per device pixel.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = std::max (1, juce::roundToInt ((float)getWidth() * pixelScale));
    const auto height = std::max (1, juce::roundToInt ((float)getHeight() * pixelScale));
    const auto& scaled = scaledArtwork (image, width, height);

    g.drawImageTransformed (scaled, juce::AffineTransform::scale ((float)getWidth() / (float)width,
                                                                   (float)getHeight() / (float)height));
}

void VeltoFace::paintNamePatch (juce::Graphics& g) const
{
    const auto s = (float)getWidth() / kFaceDesignWidth;
    const auto logo = kLogoArt * s;

    // Covers the artwork's own name plate.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b211a), logo.getTopLeft(), juce::Colour (0xff17110c),
                                             logo.getBottomRight(), false));
    g.fillRect (logo.expanded (0.5f));

    const auto text = logo.reduced (kLogoTextInset * s, 0.0f);

    g.setColour (juce::Colour (0xebf2e8d5));
    g.setFont (font.withHeight (42.0f * s));
    g.drawText ("Velto", text.withY (486.0f * s).withHeight (50.0f * s), juce::Justification::centredRight, false);

    g.setColour (juce::Colour (0xe6b08a5a));
    g.setFont (font.withHeight (kLogoSubtitleHeight * s).withExtraKerningFactor (kLogoSubtitleKerning));
    g.drawText ("CASSETTE  EMULATOR", text.withY (548.0f * s).withHeight (22.0f * s),
                juce::Justification::centredRight, false);
}

void VeltoFace::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu() && onMenu)
        onMenu();
}

void VeltoFace::mouseUp (const juce::MouseEvent& event)
{
    // A popup-menu click opened the face's menu; it is not a click on the logo.
    if (event.mods.isPopupMenu())
        return;

    const auto s = (float)getWidth() / kFaceDesignWidth;
    const auto x = event.position.x;
    const auto y = event.position.y;

    // Left and top edges belong to the corner, right and bottom ones do not.
    const auto inside = x >= kLogoArt.getX() * s && y >= kLogoArt.getY() * s &&
                        x < kLogoArt.getX() * s + kLogoArt.getWidth() * s &&
                        y < kLogoArt.getY() * s + kLogoArt.getHeight() * s;

    if (inside && onLogoClick)
        onLogoClick();
}

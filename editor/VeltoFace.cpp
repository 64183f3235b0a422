#include "VeltoFace.h"

#include "FaceplateArt.h"

void VeltoFace::paint (juce::Graphics& g)
{
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    else
        g.fillAll (juce::Colour (0xff17110c));

    paintNamePatch (g);
}

void VeltoFace::paintNamePatch (juce::Graphics& g) const
{
    const auto s = (float)getWidth() / kFaceDesignWidth;
    const auto logo = kLogoArt * s;

    // Covers the artwork's own name plate.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b211a), logo.getTopLeft(), juce::Colour (0xff17110c),
                                             logo.getBottomRight(), false));
    g.fillRect (logo.expanded (0.5f));

    const auto right = 985.0f * s;

    g.setColour (juce::Colour (0xebf2e8d5));
    g.setFont (font.withHeight (42.0f * s));
    g.drawText ("Velto", juce::Rectangle<float> (logo.getX(), 486.0f * s, right - logo.getX(), 50.0f * s),
                juce::Justification::centredRight, false);

    const auto subtitleLeft = logo.getX() - 60.0f * s;
    g.setColour (juce::Colour (0xe6b08a5a));
    g.setFont (font.withHeight (14.5f * s).withExtraKerningFactor (0.18f));
    g.drawText ("CASSETTE  EMULATOR",
                juce::Rectangle<float> (subtitleLeft, 548.0f * s, right - subtitleLeft, 22.0f * s),
                juce::Justification::centredRight, false);
}

void VeltoFace::mouseUp (const juce::MouseEvent& event)
{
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

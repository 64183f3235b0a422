#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The faceplate: the artwork stretched over the whole component, with the logo corner covered by
// a patch carrying the product name. The artwork is resampled once per pixel size, not per paint. The editor places every control on it in design units.
class VeltoFace : public juce::Component
{
public:
    // Opaque: nothing behind the face is painted, not even for a meter's tick.
    VeltoFace();

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // A release inside the logo corner calls this.
    std::function<void()> onLogoClick;
    juce::Image image;
    juce::Font font{juce::FontOptions (14.0f)};

private:
    void paintArtwork (juce::Graphics&) const;
    void paintNamePatch (juce::Graphics&) const;
};

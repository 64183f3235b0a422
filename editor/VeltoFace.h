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
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // A release inside the logo corner calls this.
    std::function<void()> onLogoClick;
    // A popup-menu click on the face itself (the controls on it take their own clicks) calls this.
    std::function<void()> onMenu;

    // A few small letters under the deck's name, for settings worth a glance; none when empty.
    void setMark (const juce::String& text);
    const juce::String& getMark() const noexcept { return mark; }
    juce::Image image;
    juce::Font font{juce::FontOptions (14.0f)};

private:
    void paintArtwork (juce::Graphics&) const;
    void paintNamePatch (juce::Graphics&) const;
    void paintMark (juce::Graphics&) const;

    juce::String mark;
};

#pragma once

#include "BxTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The face of a kit editor: a rack front plate with ears (or wooden cheeks), a title strip and
// optional framed sections. The face is expensive, so it is rendered once into an image at the
// display's pixel density and redrawn only when the size or the display scale changes; edits to
// the public data after the first paint show from the next such change on.
class RackPanel : public juce::Component
{
public:
    struct Section
    {
        juce::Rectangle<int> area;
        juce::String label;
        bool screws = false;
    };

    // `version` is the product's, engraved on the right ear after its title.
    RackPanel (juce::String title, juce::String subtitle, const Bx::Finish& finish, const juce::String& version);

    void paint (juce::Graphics&) override;

    juce::String title;
    juce::String subtitle;
    Bx::Finish finish;
    juce::Array<Section> sections;

private:
    void renderFace (juce::Graphics&) const;
    void drawPlate (juce::Graphics&, bool bright) const;
    void drawSides (juce::Graphics&) const;
    void drawTitleStrip (juce::Graphics&, bool bright) const;
    void drawSection (juce::Graphics&, const Section&, bool bright) const;

    juce::String brand{"BRINDLEWORKS"};
    juce::String versionLine;
    juce::Image cache;
    float cacheScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackPanel)
};

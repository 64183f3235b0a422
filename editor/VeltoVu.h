#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

// An analogue VU meter that reads a level source (linear amplitude, 1.0 = 0 dBFS) once a tick; its
// owner calls tick() every 33 ms (the editor, from its frame's timer). The scale runs from -28 dBFS
// at the left stop to +2 dBFS at the right stop. Given a block counter, the needle returns to rest
// once the counter has stood still for a few ticks: a stopped or bypassed host publishes no new
// levels, and the last one must not hang on the scale.
class VeltoVu : public juce::Component
{
public:
    explicit VeltoVu (std::function<float()> levelSource, std::function<std::uint32_t()> blockCounter = {});

    // Ticks without a new block after which the meter reads silence: about 200 ms, longer than
    // the gap between two blocks of 8192 samples at 44.1 kHz.
    static constexpr int idleTicksBeforeRest = 6;

    void setLabel (juce::String newLabel);
    void setFont (juce::Font newFont);

    // Needle position, 0 (left stop) to 1 (right stop).
    float getLevel() const noexcept { return level; }

    // One 33 ms step of the needle. Only the area the needle leaves and the one it enters are
    // repainted, and nothing at all while it stands still.
    void tick();

    void paint (juce::Graphics&) override;

private:
    bool audioHasStopped();
    juce::Font textFont (float height, bool boldFallback) const;
    void paintInsideBezel (juce::Graphics&, const std::function<void (juce::Graphics&)>& paintPart) const;
    void paintDial (juce::Graphics&) const;
    void paintGlass (juce::Graphics&) const;
    bool onPixelGrid (float scale) const;
    void updateLayers (float scale);
    void paintScale (juce::Graphics&) const;
    void paintNeedle (juce::Graphics&) const;
    juce::Rectangle<int> needleArea (float position) const;
    void paintCaption (juce::Graphics&) const;

    std::function<float()> source;
    std::function<std::uint32_t()> blocks;
    std::uint32_t lastBlockCount = 0;
    int ticksWithoutBlock = 0;
    float level = 0.0f;
    // Where the needle is drawn: it follows the level once that has moved by a visible amount.
    float shownLevel = 0.0f;
    juce::String label;
    juce::Font font{juce::FontOptions (12.0f)};
    bool hasFont = false;

    // What lies under the needle and what over it, drawn at the device's pixel size: a tick then
    // repaints the needle between two copies of pixels.
    struct Layers
    {
        juce::Image dial, glass;
        float scale = 0.0f;
        juce::Rectangle<int> size;
    };
    Layers layers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltoVu)
};

// What painting the editor costs on the message thread: a full repaint of the window, one meter
// tick with the meter's whole area repainted, and one as the window paints it, the needle's area.
// Windows of 750 × 480 (1×) and 1125 × 720 (1.5×) on a display of scale 1.
#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

namespace
{
struct OpenEditor
{
    explicit OpenEditor (int width)
    {
        processor.inputLevel = 0.3f;
        processor.outputLevel = 0.4f;
        editor.setSize (width, width * 480 / 750);
        canvas = juce::Image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    }

    template <typename T> T* find (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* typed = dynamic_cast<T*> (child))
                return typed;
        return nullptr;
    }

    VeltoVu& inputMeter() { return *find<VeltoVu> (*find<VeltoFace> (*find<RackPanel> (editor))); }

    // Paints the window's area as the window's own repaint would: the editor and every child
    // that overlaps the area, clipped to it.
    void paint (juce::Rectangle<int> area)
    {
        juce::Graphics g (canvas);
        g.reduceClipRegion (area);
        editor.paintEntireComponent (g, false);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    VeltoProcessor processor;
    VeltoEditor editor{processor};
    juce::Image canvas;
};

void fullRepaint (benchmark::State& state)
{
    OpenEditor open ((int)state.range (0));
    open.paint (open.editor.getLocalBounds()); // first paint builds what is cached
    for (auto _ : state)
        open.paint (open.editor.getLocalBounds());
}

void meterTick (benchmark::State& state)
{
    OpenEditor open ((int)state.range (0));
    open.paint (open.editor.getLocalBounds());
    auto& meter = open.inputMeter();
    float level = 0.3f;
    for (auto _ : state)
    {
        // A moving level, so that every tick has a needle to move.
        level = level > 0.6f ? 0.2f : level * 1.05f;
        open.processor.inputLevel = level;
        meter.tick();
        open.paint (open.editor.getLocalArea (&meter, meter.getLocalBounds()));
    }
}
// Takes note of the area the meter asks to have repainted, in place of a window.
struct AreaLog : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return false; }
    bool invalidate (const juce::Rectangle<int>& a) override
    {
        area = area.isEmpty() ? a : area.getUnion (a);
        return false;
    }
    void releaseResources() override {}

    juce::Rectangle<int> area;
};

// One meter tick as the window now paints it: only the area the needle left and entered.
void needleTick (benchmark::State& state)
{
    OpenEditor open ((int)state.range (0));
    open.paint (open.editor.getLocalBounds());
    auto& meter = open.inputMeter();
    float level = 0.3f;
    for (auto _ : state)
    {
        level = level > 0.6f ? 0.2f : level * 1.05f;
        open.processor.inputLevel = level;
        ++open.processor.blockCount; // audio is playing: the needle follows the level
        auto* log = new AreaLog;
        meter.setCachedComponentImage (log);
        meter.tick();
        const auto area = log->area;
        meter.setCachedComponentImage (nullptr);
        open.paint (open.editor.getLocalArea (&meter, area));
    }
}
} // namespace

BENCHMARK (fullRepaint)->Arg (750)->Arg (1125)->Unit (benchmark::kMillisecond);
BENCHMARK (meterTick)->Arg (750)->Arg (1125)->Unit (benchmark::kMillisecond);
BENCHMARK (needleTick)->Arg (750)->Arg (1125)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();

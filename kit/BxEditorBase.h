#pragma once

#include "BxLookAndFeel.h"
#include "RackPanel.h"

#include "update/BrindleUpdate.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

// The base of every product editor built on the kit: the kit's look-and-feel, the rack panel laid
// out at the product's design size and scaled to the window width, tooltips, the update pill in
// the title strip, and a tick() hook about 30 times a second.
class BxEditorBase : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    // `product` names the product in the release feed; `version` is the one it was built as.
    struct Product
    {
        juce::String key;
        juce::String version;
    };

    BxEditorBase (juce::AudioProcessor& audioProcessor, juce::String title, juce::String subtitle,
                  const Bx::Finish& finish, const Product& product);
    ~BxEditorBase() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The period of tick() in milliseconds, 0 once stopped.
    int getTickInterval() const noexcept { return getTimerInterval(); }

protected:
    // Runs on the message thread every 33 ms; keep it short.
    virtual void tick() {}

    // Declaration order is construction order: the look-and-feel must outlive everything that
    // uses it, and the pill must go before the tooltip window and the panel it sits on.
private:
    BxLookAndFeel lnf;

protected:
    RackPanel rack;

private:
    // A tooltip window polls the mouse 8 times a second, and has the desktop poll it 10 times a
    // second, for as long as it exists: so it exists only while the mouse is over the editor.
    std::optional<juce::TooltipWindow> tooltips;

    class TooltipsWhileHovered final : public juce::MouseListener
    {
    public:
        explicit TooltipsWhileHovered (BxEditorBase& owner);
        ~TooltipsWhileHovered() override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

    private:
        BxEditorBase& editor;
    };
    TooltipsWhileHovered tooltipsWhileHovered{*this};

protected:
    std::unique_ptr<brupdate::UpdatePill> updatePill;
    int baseWidth = 0;
    int baseHeight = 0;
    float scale = 1.0f;
    float minScale = 1.0f;

private:
    void timerCallback() override;
    void placeUpdatePill();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BxEditorBase)
};

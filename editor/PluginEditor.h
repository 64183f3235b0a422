#pragma once

#include "CassetteLabel.h"
#include "PresetMenu.h"
#include "PresetStepButton.h"
#include "StudioMenu.h"
#include "TapeButtons.h"
#include "VeltoFace.h"
#include "VeltoKnob.h"
#include "VeltoLookAndFeel.h"
#include "VeltoVu.h"

#include "kit/BxEditorBase.h"
#include "shell/ParameterTable.h"
#include "shell/PluginProcessor.h"

#include <memory>

// The faceplate artwork and typeface the editor draws with. Both may be missing or undecodable:
// the editor then falls back to a plain background and the default typeface.
struct VeltoEditorAssets
{
    const void* faceplate = nullptr;
    int faceplateSize = 0;
    const void* font = nullptr;
    size_t fontSize = 0;

    static VeltoEditorAssets embedded();
};

// Velto's window: the rack frame covered by the faceplate, four knobs, the tape selector and the
// two VU meters. The rack is laid out at 750 × 480 and scaled with the window.
class VeltoEditor : public BxEditorBase, private juce::ChangeListener
{
public:
    explicit VeltoEditor (VeltoProcessor& owner, const VeltoEditorAssets& assets = VeltoEditorAssets::embedded());
    ~VeltoEditor() override;

    void resized() override;

    // The preset display and its menu, for tests that drive them as a user would.
    CassetteLabel& getCassetteLabel() noexcept { return cassetteLabel; }
    PresetMenu& getPresetMenu() noexcept { return presetMenu; }
    StudioMenu& getStudioMenu() noexcept { return studioMenu; }

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    // The frame's one timer moves both meters and, every third tick, reads the preset label again:
    // one wake-up of the message thread for all of them.
    void tick() override;

    void showAbout();
    void addControls();
    void setUpKnob (VeltoKnob& knob);
    void setUpSizing();
    void addPresetControls();
    // The options changed, from the menu or a restored project.
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // Declaration order matters: the knobs' look outlives the knobs, attachments go before their
    // sliders, and the meters, which read the processor, are the first to go.
    VeltoProcessor& processor;
    VeltoLookAndFeel knobLook;
    VeltoFace face;
    VeltoKnob wobbleKnob, wearKnob, mixKnob, driveKnob;
    std::unique_ptr<SliderAttachment> wobbleAttachment, wearAttachment, mixAttachment, driveAttachment;
    std::unique_ptr<TapeButtons> tapeButtons;
    PresetLibrary presetLibrary{processor};
    PresetMenu presetMenu{presetLibrary, *this};
    CassetteLabel cassetteLabel{processor.currentPreset, *processor.apvts.getRawParameterValue (veltoparam::tape.id)};
    PresetStepButton previousPreset{false}, nextPreset{true};
    StudioMenu studioMenu{processor};
    VeltoVu vuIn{[this] { return processor.inputLevel.load(); }, [this] { return processor.blockCount.load(); }};
    VeltoVu vuOut{[this] { return processor.outputLevel.load(); }, [this] { return processor.blockCount.load(); }};
    int ticksSinceLabelRead = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltoEditor)
};

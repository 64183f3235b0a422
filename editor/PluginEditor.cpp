#include "PluginEditor.h"

#include "FaceplateArt.h"
#include "shell/ParameterLayout.h"

#include <BinaryData.h>

namespace
{
constexpr int kDesignWidth = 750;
constexpr int kDesignHeight = 480;
constexpr float kMaxScale = 1.5f;

// Warm dark brown with amber titles, matching the artwork that covers the rack panel.
Bx::Finish veltoFinish()
{
    return {.plateTop = juce::Colour (0xff1d1614),
            .plateBottom = juce::Colour (0xff120e0c),
            .ear = juce::Colour (0xff1a1310),
            .earText = juce::Colour (0xff8e7f72),
            .well = Bx::darkRecess,
            .text = juce::Colour (0xfff4ecdc),
            .textDim = juce::Colour (0xff9d9587),
            .title = juce::Colour (0xffc8892f),
            .accent = juce::Colour (0xffff9636),
            .grain = 0.05f,
            .brushed = true,
            .woodCheeks = false,
            .raisedModules = false,
            .moduleText = juce::Colour (0xfff4ecdc),
            .wellText = juce::Colour (0xff9e2436)};
}

// Every user sets its own height, so the height built here does not matter.
juce::Font faceplateFont (const void* data, size_t size)
{
    juce::Font font{juce::FontOptions (16.0f)};

    if (data != nullptr && size > 0)
        if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, size))
            font = juce::Font (juce::FontOptions (14.0f).withTypeface (typeface));

    return font;
}

void place (juce::Component& child, juce::Rectangle<float> designArea, float scale)
{
    child.setBounds ((designArea * scale).toNearestInt());
}
} // namespace

VeltoEditorAssets VeltoEditorAssets::embedded()
{
    return {BinaryData::velto_faceplate_png, BinaryData::velto_faceplate_pngSize, BinaryData::Oswald_ttf,
            (size_t)BinaryData::Oswald_ttfSize};
}

VeltoEditor::VeltoEditor (VeltoProcessor& owner, const VeltoEditorAssets& assets)
    : BxEditorBase (owner, "Velto", "CASSETTE EMULATOR", veltoFinish(),
                    {juce::String (JucePlugin_Name).toLowerCase(), JucePlugin_VersionString}),
      processor (owner)
{
    face.image = juce::ImageCache::getFromMemory (assets.faceplate, assets.faceplateSize);
    const auto font = faceplateFont (assets.font, assets.fontSize);
    face.font = font;
    face.repaint();
    face.onLogoClick = [this] { showAbout(); };
    face.onMenu = [this] { studioMenu.show(); };
    face.setMark (StudioMenu::markFor (processor.getStudioOptions()));
    processor.studioOptionsChanged.addChangeListener (this);
    rack.addAndMakeVisible (face);

    vuIn.setFont (font);
    vuOut.setFont (font);
    vuIn.setLabel ("IN");
    vuOut.setLabel ("OUT");

    if (auto* tape = processor.apvts.getParameter (veltoparam::tape.id))
    {
        tapeButtons = std::make_unique<TapeButtons> (*tape, veltoparam::tapeChoices);
        tapeButtons->setFont (font);
        face.addAndMakeVisible (*tapeButtons);
    }

    addControls();
    addPresetControls();
    setUpSizing();
}

VeltoEditor::~VeltoEditor()
{
    processor.studioOptionsChanged.removeChangeListener (this);
}

void VeltoEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    face.setMark (StudioMenu::markFor (processor.getStudioOptions()));
}

void VeltoEditor::addPresetControls()
{
    for (auto* child : std::initializer_list<juce::Component*>{&cassetteLabel, &previousPreset, &nextPreset})
        face.addAndMakeVisible (child);

    cassetteLabel.onClick = [this] { presetMenu.show(); };
    previousPreset.onClick = [this] { presetLibrary.step (-1); };
    nextPreset.onClick = [this] { presetLibrary.step (1); };
}

void VeltoEditor::addControls()
{
    // Added after the selector: where the strip's right end meets the wobble knob, the knob wins.
    for (auto* child :
         std::initializer_list<juce::Component*>{&vuIn, &vuOut, &wobbleKnob, &wearKnob, &mixKnob, &driveKnob})
        face.addAndMakeVisible (child);

    for (auto* knob : {&wobbleKnob, &wearKnob, &mixKnob, &driveKnob})
        setUpKnob (*knob);

    auto& state = processor.apvts;
    wobbleAttachment = std::make_unique<SliderAttachment> (state, veltoparam::wobble.id, wobbleKnob);
    wearAttachment = std::make_unique<SliderAttachment> (state, veltoparam::wear.id, wearKnob);
    mixAttachment = std::make_unique<SliderAttachment> (state, veltoparam::mix.id, mixKnob);
    driveAttachment = std::make_unique<SliderAttachment> (state, veltoparam::drive.id, driveKnob);
}

void VeltoEditor::setUpKnob (VeltoKnob& knob)
{
    knob.setLookAndFeel (&knobLook);
    // The value bubble shows on the face, over the knobs and meters, while dragging or hovering.
    knob.setPopupDisplayEnabled (true, true, &face, 1500);
}

void VeltoEditor::setUpSizing()
{
    baseWidth = kDesignWidth;
    baseHeight = kDesignHeight;

    setResizable (true, true);
    setResizeLimits (juce::roundToInt ((float)kDesignWidth * minScale),
                     juce::roundToInt ((float)kDesignHeight * minScale), juce::roundToInt (kDesignWidth * kMaxScale),
                     juce::roundToInt (kDesignHeight * kMaxScale));

    if (auto* sizeRules = getConstrainer())
        sizeRules->setFixedAspectRatio ((double)kDesignWidth / (double)kDesignHeight);

    setSize (kDesignWidth, kDesignHeight);
}

void VeltoEditor::resized()
{
    BxEditorBase::resized();

    face.setBounds (0, 0, rack.getWidth(), rack.getHeight());

    const auto s = (float)face.getWidth() / kFaceDesignWidth;
    place (wobbleKnob, kWobbleKnobArt, s);
    place (wearKnob, kWearKnobArt, s);
    place (mixKnob, kMixKnobArt, s);
    place (driveKnob, kDriveKnobArt, s);
    place (vuIn, kVuInArt, s);
    place (vuOut, kVuOutArt, s);

    if (tapeButtons != nullptr)
        place (*tapeButtons, kTapeArt, s);

    place (cassetteLabel, kCassetteArt, s);
    place (previousPreset, kPresetPreviousArt, s);
    place (nextPreset, kPresetNextArt, s);

    // The face was added after the pill and would hide it.
    if (updatePill != nullptr)
        updatePill->toFront (false);
}

void VeltoEditor::tick()
{
    vuIn.tick();
    vuOut.tick();

    if (++ticksSinceLabelRead == 3)
    {
        ticksSinceLabelRead = 0;
        cassetteLabel.refresh();
    }
}

void VeltoEditor::showAbout()
{
    juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Velto",
                                                 "Velto  -  Cassette Emulator\n"
                                                 "WOBBLE  -  WEAR  -  MIX\n"
                                                 "\n"
                                                 "Made by Brindle.",
                                                 this, nullptr);
}

#include "KitFinishes.h"
#include "KitRender.h"

#include "ReferenceImages.h"

#include <gtest/gtest.h>
#include <kit/BxLookAndFeel.h>
#include <kit/RackPanel.h>

// Pictures of the kit, compared with the committed ones in tests/kit/references (see the README for
// regenerating them); each rendered picture is also left in the test output folder to look at.
namespace
{
juce::Image snapshot (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

void addVeltoSections (RackPanel& panel)
{
    panel.sections.add ({{44, 72, 320, 190}, "Transport", true});
    panel.sections.add ({{386, 72, 320, 190}, "Tape", true});
    panel.sections.add ({{44, 282, 662, 164}, "Output", false});
}

void addModuleSections (RackPanel& panel)
{
    panel.sections.add ({{40, 74, 210, 370}, "Delay", true});
    panel.sections.add ({{270, 74, 210, 370}, "Feedback", true});
    panel.sections.add ({{500, 74, 210, 370}, "Mix", true});
}

class WidgetSampler : public juce::Component
{
public:
    explicit WidgetSampler (BxLookAndFeel& kitLookAndFeel) : lnf (kitLookAndFeel)
    {
        setLookAndFeel (&lnf);

        on.setToggleState (true, juce::dontSendNotification);
        blue.setToggleState (true, juce::dontSendNotification);
        blue.getProperties().set ("onColour", "FF2F6DB5");
        disabledOn.setToggleState (true, juce::dontSendNotification);
        disabledOn.setEnabled (false);
        disabledOff.setEnabled (false);
        toggle.setToggleState (true, juce::dontSendNotification);

        combo.addItemList ({"Ferric", "Chrome", "Metal"}, 1);
        combo.setSelectedId (2, juce::dontSendNotification);

        // Written as UTF-8 bytes that were read as Latin-1; drawn repaired.
        label.setText (juce::CharPointer_UTF8 ("WOW \xc3\x82\xc2\xb7 FLUTTER"), juce::dontSendNotification);
        label.setFont (Fonts::engraved (15.0f));

        rotary.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        rotary.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 18);
        rotary.setRange (0.0, 100.0, 0.1);
        rotary.setValue (62.0);
        linear.setRange (0.0, 1.0);
        linear.setValue (0.35);
        linear.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        editor.setText ("1.0.0");

        for (auto* child : std::initializer_list<juce::Component*>{&off, &on, &blue, &disabledOn, &disabledOff, &toggle,
                                                                   &combo, &label, &rotary, &linear, &editor})
            addAndMakeVisible (child);

        setSize (560, 300);
    }

    ~WidgetSampler() override { setLookAndFeel (nullptr); }

    void resized() override
    {
        auto row = juce::Rectangle<int> (20, 20, 520, 26);

        for (auto* button : {&off, &on, &blue, &disabledOn, &disabledOff})
            button->setBounds (row.removeFromLeft (96).withTrimmedRight (8));

        combo.setBounds (20, 62, 160, 26);
        toggle.setBounds (196, 62, 140, 26);
        label.setBounds (20, 100, 200, 24);
        editor.setBounds (240, 100, 96, 24);
        linear.setBounds (20, 136, 316, 24);
        rotary.setBounds (20, 176, 96, 100);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (Bx::Palette::ink);

        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin ({360, 62});
            lnf.drawPopupMenuBackground (g, 180, 120);
            lnf.drawPopupMenuSectionHeader (g, {0, 4, 180, 22}, "TAPE");
            const auto item = [&] (int y, bool active, bool highlighted, bool ticked, const char* text, const char* key)
            {
                lnf.drawPopupMenuItem (g, {0, y, 180, 26}, false, active, highlighted, ticked, false, text, key,
                                       nullptr, nullptr);
            };

            item (28, true, false, true, "Ferric", "F");
            item (54, true, true, false, "Chrome", "C");
            item (80, false, false, false, "Metal", "M");
        }

        {
            juce::Graphics::ScopedSaveState state (g);
            const juce::String tip ("Wow: slow pitch drift of a tired transport");
            const auto bounds = lnf.getTooltipBounds (tip, {200, 230}, getLocalBounds());
            g.setOrigin (bounds.getPosition());
            lnf.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
        }

        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin ({getWidth() - 20, getHeight() - 20});
            lnf.drawCornerResizer (g, 20, 20, true, false);
        }
    }

private:
    BxLookAndFeel& lnf;
    juce::TextButton off{"BYPASS"}, on{"FERRIC"}, blue{"CHROME"};
    juce::TextButton disabledOn{"METAL"}, disabledOff{"AUTO"};
    juce::ToggleButton toggle{"Oversample"};
    juce::ComboBox combo;
    juce::Label label;
    juce::Slider rotary, linear;
    juce::TextEditor editor;
};

TEST (KitPictures, RackPanelsAndWidgetsMatchTheirReferences)
{
    RackPanel velto ("Velto", "CASSETTE EMULATOR", kittest::veltoFinish(), "1.0.0");
    velto.setSize (750, 480);
    addVeltoSections (velto);

    RackPanel wood ("M E L L O W", "TAPE ECHO", kittest::creamWoodFinish(), "1.0.0");
    wood.setSize (750, 480);
    addModuleSections (wood);

    BxLookAndFeel lnf;
    WidgetSampler widgets (lnf);

    for (const auto scale : {1.0f, 2.0f})
    {
        const juce::String suffix (scale > 1.0f ? "@2x" : "");
        const juce::File references (VELTO_KIT_REFERENCES);
        EXPECT_TRUE (matchesReference (snapshot (velto, scale), references, "rack-velto" + suffix));
        EXPECT_TRUE (matchesReference (snapshot (wood, scale), references, "rack-wood-light" + suffix));
        EXPECT_TRUE (matchesReference (snapshot (widgets, scale), references, "widgets" + suffix));
    }
}
} // namespace

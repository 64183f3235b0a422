#include "EditorTestSupport.h"
#include "ReferenceImages.h"

#include "editor/PluginEditor.h"
#include "shell/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The cassette label as the preset display: what it shows, the menu it opens and the keys beside
// the window, driven as a user would, with the user's presets in a scratch folder.
namespace
{
const juce::File kReferences{VELTO_EDITOR_REFERENCES};
using veltopresets::factoryPresets;

void turn (VeltoProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// An editor whose user presets live in a scratch folder (XDG_DATA_HOME), removed afterwards.
class PresetDisplay : public testing::Test
{
protected:
    PresetDisplay()
    {
        const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        previousDataHome = saved;
        setenv ("XDG_DATA_HOME", scratch.getFile().getFullPathName().toRawUTF8(), 1);
        editor = std::make_unique<VeltoEditor> (processor);
    }

    ~PresetDisplay() override
    {
        editor.reset();
        scratch.getFile().deleteRecursively();

        if (previousDataHome.isEmpty())
            unsetenv ("XDG_DATA_HOME");
        else
            setenv ("XDG_DATA_HOME", previousDataHome.toRawUTF8(), 1);
    }

    juce::File userFolder() const { return scratch.getFile().getChildFile ("Brindle/Velto/Presets"); }
    CassetteLabel& label() { return editor->getCassetteLabel(); }
    PresetMenu& menu() { return editor->getPresetMenu(); }

    // The menu's items by text, section headers and separators left out.
    std::map<juce::String, juce::PopupMenu::Item> items()
    {
        std::map<juce::String, juce::PopupMenu::Item> found;
        const auto built = menu().build();

        for (juce::PopupMenu::MenuItemIterator it (built); it.next();)
            if (!it.getItem().isSectionHeader && !it.getItem().isSeparator)
                found[it.getItem().text] = it.getItem();

        return found;
    }

    juce::StringArray headers()
    {
        juce::StringArray found;
        const auto built = menu().build();

        for (juce::PopupMenu::MenuItemIterator it (built); it.next();)
            if (it.getItem().isSectionHeader)
                found.add (it.getItem().text);

        return found;
    }

    juce::TemporaryFile scratch{"velto-xdg"};
    juce::String previousDataHome;
    VeltoProcessor processor;
    std::unique_ptr<VeltoEditor> editor;
};

const juce::String kSaveAs = juce::String::fromUTF8 ("Save As\xe2\x80\xa6");
const juce::String kRename = juce::String::fromUTF8 ("Rename\xe2\x80\xa6");
} // namespace

TEST_F (PresetDisplay, AFreshInstanceShowsNoNameAndTheFerricTypeLine)
{
    EXPECT_EQ (label().shownName(), "");
    EXPECT_FALSE (label().showsChanged());
    EXPECT_EQ (label().shownTape(), 0);
}

struct TapeCase
{
    float tape;
    const char* line;
};

class PresetDisplayTape : public PresetDisplay, public testing::WithParamInterface<TapeCase>
{
};

TEST_P (PresetDisplayTape, TheTypeLineFollowsTheTapeControl)
{
    turn (processor, "tape", GetParam().tape);
    label().refresh();
    EXPECT_EQ (label().shownTape(), (int)GetParam().tape);
    EXPECT_EQ (CassetteLabel::typeLine (label().shownTape()), juce::String::fromUTF8 (GetParam().line));
}

INSTANTIATE_TEST_SUITE_P (Tapes, PresetDisplayTape,
                          testing::Values (TapeCase{0, "NORMAL  \xc2\xb7  TYPE I"},
                                           TapeCase{1, "HIGH BIAS  \xc2\xb7  TYPE II"},
                                           TapeCase{2, "METAL  \xc2\xb7  TYPE IV"}));

TEST_F (PresetDisplay, ShowsThePresetAndMarksItChangedOnceASettingMoves)
{
    processor.setCurrentProgram (1);
    label().refresh();
    EXPECT_EQ (label().shownName(), factoryPresets()[1].name);
    EXPECT_FALSE (label().showsChanged());
    EXPECT_EQ (label().shownTape(), factoryPresets()[1].values.tape);

    turn (processor, "wear", 90.0f);
    label().refresh();
    EXPECT_TRUE (label().showsChanged());
}

TEST_F (PresetDisplay, TheMenuListsTheFactoryPresetsByGroupThenTheUsersThenTheActions)
{
    juce::StringArray groups;

    for (const auto& preset : factoryPresets())
        groups.addIfNotAlreadyThere (preset.group);

    groups.add ("User presets");
    EXPECT_EQ (headers(), groups);

    const auto found = items();

    for (const auto& preset : factoryPresets())
        EXPECT_EQ (found.count (preset.name), 1u) << preset.name;

    for (const auto& action :
         {juce::String ("Save"), kSaveAs, kRename, juce::String ("Delete"), juce::String ("Show Folder")})
        EXPECT_EQ (found.count (action), 1u) << action;

    // Only a user preset can be saved over, renamed or deleted.
    EXPECT_FALSE (found.at ("Save").isEnabled);
    EXPECT_FALSE (found.at (kRename).isEnabled);
    EXPECT_FALSE (found.at ("Delete").isEnabled);
    EXPECT_TRUE (found.at (kSaveAs).isEnabled);
}

TEST_F (PresetDisplay, MenuActionsLoadSaveRenameDeleteAndShowTheFolder)
{
    // Choosing a factory preset ticks it.
    menu().perform (PresetMenu::firstFactoryId + 5);
    EXPECT_EQ (processor.currentPreset.name(), factoryPresets()[5].name);
    EXPECT_TRUE (items().at (factoryPresets()[5].name).isTicked);

    juce::String answer = "My Tape/../x";
    menu().askName = [&] (const juce::String&, const juce::String&, std::function<void (juce::String)> reply)
    { reply (answer); };
    int confirmations = 0;
    menu().confirm = [&] (const juce::String&, std::function<void()> yes)
    {
        ++confirmations;
        yes();
    };
    juce::StringArray told;
    menu().tell = [&] (const juce::String& message) { told.add (message); };

    turn (processor, "drive", 44.0f);
    menu().perform (PresetMenu::saveAsId);
    EXPECT_TRUE (userFolder().getChildFile ("My Tape..x.veltopreset").existsAsFile());
    EXPECT_EQ (processor.currentPreset.name(), "My Tape..x");
    EXPECT_TRUE (items().at ("My Tape..x").isTicked);
    EXPECT_TRUE (items().at ("Delete").isEnabled);

    // Saving under the same name again asks first.
    menu().perform (PresetMenu::saveAsId);
    EXPECT_EQ (confirmations, 1);

    answer = "Late Night";
    menu().perform (PresetMenu::renameId);
    EXPECT_TRUE (userFolder().getChildFile ("Late Night.veltopreset").existsAsFile());
    EXPECT_FALSE (userFolder().getChildFile ("My Tape..x.veltopreset").exists());

    turn (processor, "drive", 0.0f);
    menu().perform (PresetMenu::firstUserId);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("drive")->load(), 44.0f);

    menu().perform (PresetMenu::deleteId);
    EXPECT_FALSE (userFolder().getChildFile ("Late Night.veltopreset").exists());
    EXPECT_EQ (confirmations, 2);

    juce::File revealed;
    menu().revealFolder = [&] (const juce::File& folder) { revealed = folder; };
    menu().perform (PresetMenu::showFolderId);
    EXPECT_EQ (revealed, userFolder());
    EXPECT_TRUE (told.isEmpty()) << told.joinIntoString ("\n");
}

TEST_F (PresetDisplay, TheKeysBesideTheWindowStepThroughTheList)
{
    auto buttons = childrenOfType<PresetStepButton> (*label().getParentComponent());
    ASSERT_EQ (buttons.size(), 2);
    auto* previous = buttons[0];
    auto* next = buttons[1];

    next->triggerClick();
    drainPendingMessages();
    EXPECT_EQ (processor.currentPreset.name(), factoryPresets()[0].name);
    next->triggerClick();
    drainPendingMessages();
    EXPECT_EQ (processor.currentPreset.name(), factoryPresets()[1].name);
    previous->triggerClick();
    previous->triggerClick();
    drainPendingMessages();
    EXPECT_EQ (processor.currentPreset.name(), factoryPresets().back().name);
}

TEST_F (PresetDisplay, AClickOnThePaperOpensTheMenuAndOnTheShellDoesNot)
{
    int clicks = 0;
    label().onClick = [&] { ++clicks; };
    const auto bounds = label().getLocalBounds().toFloat();

    EXPECT_TRUE (label().hitTest ((int)bounds.getCentreX(), (int)(bounds.getHeight() * 0.3f)));
    EXPECT_FALSE (label().hitTest ((int)bounds.getCentreX(), (int)(bounds.getHeight() * 0.9f)));
    label().mouseUp (mouseEventAt (label(), {bounds.getCentreX(), bounds.getHeight() * 0.3f}));
    EXPECT_EQ (clicks, 1);
}

struct LabelPictureCase
{
    const char* name;
    int program;
    const char* turnedId; // a setting moved after loading, or none
    float displayScale;
};

class LabelPicture : public PresetDisplay, public testing::WithParamInterface<LabelPictureCase>
{
};

// The cassette window with its label, as the editor shows it at 750 × 480.
TEST_P (LabelPicture, MatchesItsReference)
{
    const auto& param = GetParam();
    processor.setCurrentProgram (param.program);

    if (param.turnedId != nullptr)
        turn (processor, param.turnedId, 12.0f);

    label().refresh();
    const auto window = (juce::Rectangle<float> (314.0f, 120.0f, 385.0f, 292.0f) * 0.75f).toNearestInt();
    const auto picture = editor->createComponentSnapshot (window, true, param.displayScale);
    EXPECT_TRUE (matchesReference (picture, kReferences, param.name));
}

INSTANTIATE_TEST_SUITE_P (
    Presets, LabelPicture,
    testing::Values (LabelPictureCase{"label-ferric", 8, nullptr, 1.0f},
                     LabelPictureCase{"label-ferric@2x", 8, nullptr, 2.0f},
                     LabelPictureCase{"label-chrome-changed", 4, "wear", 1.0f},
                     LabelPictureCase{"label-chrome-changed@2x", 4, "wear", 2.0f},
                     LabelPictureCase{"label-metal", 1, nullptr, 1.0f},
                     LabelPictureCase{"label-metal@2x", 1, nullptr, 2.0f}),
    [] (const auto& caseInfo)
    { return juce::String (caseInfo.param.name).replace ("-", "_").replace ("@", "_at").toStdString(); });

// A click on the label opens the menu under the label, drawn in the kit's look. The menu opens in a
// component standing in for the screen; the picture goes to the test-output folder (the README
// shows it).
TEST_F (PresetDisplay, AClickOnTheLabelOpensTheMenuUnderIt)
{
    processor.setCurrentProgram (8);
    label().refresh();

    // A dark desk under the editor; the menu takes its look from the component it opens in.
    struct Desk final : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff17110c)); }
    } screen;
    screen.setLookAndFeel (&editor->getLookAndFeel());
    screen.setSize (750, 760);
    screen.addAndMakeVisible (*editor);
    editor->setTopLeftPosition (0, 0);
    menu().menuParent = &screen;

    const auto paper = label().getLocalBounds().toFloat();
    label().mouseUp (mouseEventAt (label(), {paper.getCentreX(), paper.getHeight() * 0.3f}));
    // Off the screen, the menu closes itself at its first timer tick: it is looked at as it opens.
    juce::Component* window = nullptr;
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            for (auto* child : screen.getChildren())
                if (child != editor.get())
                    window = child;

            return window != nullptr;
        },
        3000));
    EXPECT_GT (window->getHeight(), 300);

    const auto picture = screen.createComponentSnapshot (screen.getLocalBounds(), true, 2.0f);
    juce::PNGImageFormat png;
    const auto file = testOutputFile ("presets-menu@2x.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (png.writeImageToStream (picture, out));

    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessagesFor (100);
    screen.removeChildComponent (editor.get());
    screen.setLookAndFeel (nullptr);
}

#include "EditorTestSupport.h"
#include "ReferenceImages.h"

#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

// The engineers' options as a user meets them: a right-click on the faceplate opens a small menu,
// its items ticked when on, and a mark on the face while either is on.
namespace
{
const juce::File kReferences{VELTO_EDITOR_REFERENCES};

class StudioOptionsMenu : public testing::Test
{
protected:
    StudioOptionsMenu() { editor.setSize (750, 480); }

    VeltoFace& face() { return *childrenOfType<VeltoFace> (*childrenOfType<RackPanel> (editor).getFirst()).getFirst(); }

    // The items by id: text and tick.
    std::map<int, juce::PopupMenu::Item> items()
    {
        std::map<int, juce::PopupMenu::Item> found;
        const auto built = editor.getStudioMenu().build();
        for (juce::PopupMenu::MenuItemIterator it (built); it.next();)
            if (!it.getItem().isSectionHeader && !it.getItem().isSeparator)
                found[it.getItem().itemID] = it.getItem();
        return found;
    }

    VeltoProcessor processor;
    VeltoEditor editor{processor};
};

TEST_F (StudioOptionsMenu, ARightClickOnTheFaceOpensItAndALeftClickDoesNot)
{
    // The menu opens in a component standing in for the screen.
    juce::Component screen;
    screen.setSize (750, 480);
    screen.addAndMakeVisible (editor);
    editor.getStudioMenu().menuParent = &screen;

    // Above the meters, clear of every control: the face itself takes the click.
    const juce::Point<float> bare{60.0f, 100.0f};
    ASSERT_EQ (face().getComponentAt (bare.toInt()), &face());

    face().mouseDown (mouseEventAt (face(), bare));
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    face().mouseDown (mouseEventAt (face(), bare, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (StudioOptionsMenu, ItemsAreTickedWhenOnAndSwitchTheProcessor)
{
    auto listed = items();
    ASSERT_EQ (listed.size(), 2u);
    EXPECT_FALSE (listed[StudioMenu::alignDryId].isTicked);
    EXPECT_FALSE (listed[StudioMenu::linkedWowId].isTicked);

    editor.getStudioMenu().perform (StudioMenu::linkedWowId);
    EXPECT_FALSE (processor.getStudioOptions().alignDry);
    EXPECT_TRUE (processor.getStudioOptions().linkedWow);
    listed = items();
    EXPECT_FALSE (listed[StudioMenu::alignDryId].isTicked);
    EXPECT_TRUE (listed[StudioMenu::linkedWowId].isTicked);

    editor.getStudioMenu().perform (StudioMenu::alignDryId);
    EXPECT_TRUE (processor.getStudioOptions().alignDry);
    editor.getStudioMenu().perform (StudioMenu::linkedWowId);
    EXPECT_FALSE (processor.getStudioOptions().linkedWow);
}

// The mark follows the options whoever changes them: the menu, or a project restored while the
// editor is open.
TEST_F (StudioOptionsMenu, TheMarkShowsWhileAnOptionIsOn)
{
    EXPECT_EQ (face().getMark(), "");

    processor.setStudioOptions ({true, false});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return face().getMark() == "ALIGNED"; }));

    juce::MemoryBlock blob;
    {
        VeltoProcessor other;
        other.setStudioOptions ({false, true});
        other.getStateInformation (blob);
    }
    processor.setStateInformation (blob.getData(), (int)blob.getSize());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return face().getMark() == "LINKED"; }));

    processor.setStudioOptions ({false, false});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return face().getMark().isEmpty(); }));
}

// Where the mark sits, and how it looks, under the deck's name.
TEST_F (StudioOptionsMenu, TheMarkMatchesItsReference)
{
    processor.setStudioOptions ({true, true});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return face().getMark().isNotEmpty(); }));

    const auto corner = juce::Rectangle<int> (450, 0, 300, 110);
    for (const auto& [scale, name] : {std::pair{1.0f, "studio-mark"}, std::pair{2.0f, "studio-mark@2x"}})
        EXPECT_TRUE (matchesReference (editor.createComponentSnapshot (corner, true, scale), kReferences, name));
}
} // namespace

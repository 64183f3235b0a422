#include "LoopbackServer.h"
#include "UpdateTestSupport.h"

#include <update/DetailsPanel.h>
#include <update/UpdateFiles.h>

using namespace testfeed;

namespace
{
// Stands in for the rack frame: the pill lives in its title strip, the panel covers all of it.
struct FakeEditor : juce::Component
{
    FakeEditor()
    {
        setSize (750, 480);
        addChildComponent (pill);
        pill.setBounds (600, 14, 90, 20);
    }

    brupdate::DetailsPanel* openPanel() const
    {
        for (auto* child : getChildren())
            if (auto* panel = dynamic_cast<brupdate::DetailsPanel*> (child))
                return panel;

        return nullptr;
    }

    brupdate::UpdatePill pill{"velto", "1.0.0", brupdate::Style{}};
};

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> at)
{
    const auto time = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            at,
            {},
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            &component,
            &component,
            time,
            at,
            time,
            1,
            false};
}

class UpdatePillBehaviour : public UpdateTest
{
};

TEST_F (UpdatePillBehaviour, StaysHiddenWithoutANewerRelease)
{
    for (auto offered : {"", "1.0.0", "0.9"})
    {
        cacheFile().deleteFile();

        if (juce::String (offered).isNotEmpty())
            writeCacheOffering (offered);

        FakeEditor editor;
        EXPECT_FALSE (editor.pill.isVisible()) << offered;
        EXPECT_TRUE (editor.pill.getTooltip().isEmpty()) << offered;
        editor.pill.showDetails();
        EXPECT_EQ (editor.openPanel(), nullptr) << offered;
    }
}

TEST_F (UpdatePillBehaviour, AnnouncesANewerReleaseWithATooltip)
{
    writeCacheOffering ("1.1");
    FakeEditor editor;
    EXPECT_TRUE (editor.pill.isVisible());
    EXPECT_EQ (editor.pill.release.version, "1.1");
    EXPECT_EQ (editor.pill.getTooltip(), "Velto 1.1 is available (you have 1.0.0). Click for details.");
}

TEST_F (UpdatePillBehaviour, OpensThePanelOnlyWhenReleasedInside)
{
    writeCacheOffering ("1.1");
    FakeEditor editor;
    auto& pill = editor.pill;

    for (auto outside : {juce::Point<float> (-1.0f, 5.0f), {90.0f, 5.0f}, {10.0f, 20.0f}, {10.0f, -0.5f}})
    {
        pill.mouseUp (mouseEventAt (pill, outside));
        EXPECT_EQ (editor.openPanel(), nullptr) << outside.toString();
    }

    pill.mouseUp (mouseEventAt (pill, {89.0f, 19.0f}));
    auto* panel = editor.openPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getBounds(), editor.getLocalBounds());
    EXPECT_TRUE (panel->isVisible());
}

TEST_F (UpdatePillBehaviour, ClickHookReplacesThePanel)
{
    writeCacheOffering ("1.1");
    FakeEditor editor;
    juce::String clicked;
    editor.pill.onClick = [&] (const brupdate::Release& r) { clicked = r.version; };

    editor.pill.mouseUp (mouseEventAt (editor.pill, {5.0f, 5.0f}));
    EXPECT_EQ (clicked, "1.1");
    EXPECT_EQ (editor.openPanel(), nullptr);
}

TEST_F (UpdatePillBehaviour, PillWithoutParentOpensNothing)
{
    writeCacheOffering ("1.1");
    brupdate::UpdatePill pill ("velto", "1.0.0", {});
    pill.setSize (90, 20);
    pill.showDetails();
    EXPECT_EQ (pill.getNumChildComponents(), 0);
}

TEST_F (UpdatePillBehaviour, EditorsShareOneServiceAndOneFetch)
{
    LoopbackServer server;
    ASSERT_TRUE (server.isListening());
    server.route ("/feed", LoopbackServer::text (200, toText (offering ("1.1"))));
    pointFeedAt (server.url ("/feed"));

    FakeEditor first;
    FakeEditor second;
    int changes = 0;
    first.pill.onVisibilityChange = [&] { ++changes; };
    second.pill.onVisibilityChange = [&] { ++changes; };
    EXPECT_FALSE (first.pill.isVisible());

    EXPECT_TRUE (pumpMessagesUntil ([&] { return first.pill.isVisible() && second.pill.isVisible(); }));
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (server.requestsFor ("/feed"), 1);
}

TEST_F (UpdatePillBehaviour, SkippingHidesThisPillAndLaterOnesUntilANewerRelease)
{
    writeCacheOffering ("1.1");
    FakeEditor editor;
    editor.pill.showDetails();
    // The panel may be deleted while messages are pumped, so it is only ever looked at through this.
    juce::Component::SafePointer<brupdate::DetailsPanel> panel (editor.openPanel());
    ASSERT_TRUE (panel != nullptr);

    panel->skipButton.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !editor.pill.isVisible(); }));
    EXPECT_TRUE (panel == nullptr || !panel->isVisible());
    EXPECT_EQ (readJson (stateFile())["skipped"]["velto"], juce::var ("1.1"));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.openPanel() == nullptr; }));

    EXPECT_FALSE (FakeEditor().pill.isVisible());

    writeCache (offering ("1.2"), now() + 1000, now());
    EXPECT_TRUE (FakeEditor().pill.isVisible());
}

TEST_F (UpdatePillBehaviour, ASkipThatCannotBeSavedKeepsThePillAndIsRecorded)
{
    writeCacheOffering ("1.1");
    FakeEditor editor;
    editor.pill.showDetails();
    auto* panel = editor.openPanel();
    ASSERT_NE (panel, nullptr);

    {
        const brupdate::ScopedFilesLock heldElsewhere;
        panel->skipButton.triggerClick();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.openPanel() == nullptr; }));
    }

    EXPECT_TRUE (editor.pill.isVisible());
    EXPECT_EQ (juce::SharedResourcePointer<brupdate::Service>()->getLastError(), brupdate::kFilesBusy);
    EXPECT_FALSE (stateFile().exists());
}

TEST_F (UpdatePillBehaviour, PipesInPlaceOfBothFilesDoNotHoldUpTheEditor)
{
    const PipeAt state (stateFile());
    const PipeAt cache (cacheFile());
    ASSERT_TRUE (state.exists() && cache.exists());

    {
        FakeEditor editor;
        EXPECT_FALSE (editor.pill.isVisible());

        // With no cache to read, the editor fetched; its rewrite of the cache replaces that pipe.
        juce::SharedResourcePointer<brupdate::Service> service;
        EXPECT_TRUE (pumpMessagesUntil ([&] { return !service->isChecking(); }));
        EXPECT_EQ (service->getLastError(), "Could not reach brindle-audio.com. Check your internet connection.");

        // And a skip replaces the other one.
        EXPECT_EQ (brupdate::recordSkip ("velto", "1.1"), "");
        EXPECT_EQ (brupdate::readState()["skipped"]["velto"], juce::var ("1.1"));
    }

    EXPECT_FALSE (state.hadToReleaseAReader());
    EXPECT_FALSE (cache.hadToReleaseAReader());
}

// Each read of a file used to wait up to two seconds for a lock another process held.
TEST_F (UpdatePillBehaviour, ALockHeldElsewhereNeverHoldsUpTheMessageThread)
{
    constexpr juce::uint32 bound = brupdate::kFilesLockWaitMs / 4;
    writeCacheOffering ("1.1");
    const brupdate::ScopedFilesLock heldElsewhere;
    ASSERT_TRUE (heldElsewhere.isHeld());

    const auto millisecondsFor = [] (const std::function<void()>& action)
    {
        const auto started = juce::Time::getMillisecondCounter();
        action();
        return juce::Time::getMillisecondCounter() - started;
    };

    std::unique_ptr<FakeEditor> editor;
    EXPECT_LT (millisecondsFor ([&] { editor = std::make_unique<FakeEditor>(); }), bound);
    EXPECT_TRUE (editor->pill.isVisible());
    EXPECT_LT (millisecondsFor ([&] { editor->pill.refresh(); }), bound);
    EXPECT_LT (millisecondsFor ([] { EXPECT_EQ (brupdate::recordSkip ("velto", "1.1"), brupdate::kFilesBusy); }),
               bound);
}

TEST_F (UpdatePillBehaviour, ClosingTheEditorWithThePanelOpenLeavesNothingBehind)
{
    writeCacheOffering ("1.1");
    juce::Component::SafePointer<brupdate::DetailsPanel> open, closing;

    {
        FakeEditor editor;
        editor.pill.showDetails();
        open = editor.openPanel();
        ASSERT_TRUE (open != nullptr);
    }

    EXPECT_TRUE (open == nullptr) << "the panel goes with its editor";

    {
        // A deletion already posted arrives after the pill has gone, and must find nothing to do.
        FakeEditor editor;
        editor.pill.showDetails();
        closing = editor.openPanel();
        ASSERT_TRUE (closing != nullptr);
        closing->close();
        EXPECT_TRUE (closing != nullptr) << "closing only hides the panel until its owner deletes it";
    }

    EXPECT_TRUE (closing == nullptr);
    pumpMessagesFor (100);
}

TEST_F (UpdatePillBehaviour, ReopeningReplacesTheOpenPanel)
{
    writeCacheOffering ("1.1");
    FakeEditor editor;
    editor.pill.showDetails();
    editor.openPanel()->close();
    editor.pill.showDetails(); // before the first panel's deletion has been delivered
    auto* second = editor.openPanel();
    ASSERT_NE (second, nullptr);

    pumpMessagesFor (100);
    EXPECT_EQ (editor.openPanel(), second);
    EXPECT_TRUE (second->isVisible());
}

} // namespace

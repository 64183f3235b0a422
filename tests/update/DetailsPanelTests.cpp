#include "UpdateTestSupport.h"

#include <update/DetailsPanel.h>
#include <update/UpdateFiles.h>

namespace
{
brupdate::Release releaseWith (int noteCount, const juce::String& date = {}, bool critical = false)
{
    brupdate::Release release;
    release.id = "velto";
    release.name = "Velto";
    release.version = "1.1";
    release.url = "https://brindle-audio.com/get/velto.pkg";
    release.date = date;
    release.critical = critical;

    for (int i = 1; i <= noteCount; ++i)
        release.notes.add ("Note " + juce::String (i));

    return release;
}

struct PanelUnderTest
{
    explicit PanelUnderTest (const brupdate::Release& release, int width = 750, int height = 480,
                             const brupdate::Style& style = {})
        : panel (
              release, "1.0.0", style, [this] { ++closedCalls; }, [this] (const juce::String& problem) { ++skippedCalls; lastProblem = problem; })
    {
        panel.setBounds (0, 0, width, height);
        panel.setVisible (true);
    }

    int closedCalls = 0;
    int skippedCalls = 0;
    juce::String lastProblem;
    brupdate::DetailsPanel panel;
};

class UpdateDetailsPanel : public UpdateTest
{
};

TEST_F (UpdateDetailsPanel, TitleAndSubtitle)
{
    PanelUnderTest plain (releaseWith (1));
    EXPECT_EQ (plain.panel.title, "Velto 1.1 is available");
    EXPECT_EQ (plain.panel.subtitle, "You have 1.0.0");

    PanelUnderTest dated (releaseWith (1, "12 December 2026"));
    EXPECT_EQ (dated.panel.subtitle, juce::String::fromUTF8 ("You have 1.0.0  \xc2\xb7  released 12 December 2026"));
}

TEST_F (UpdateDetailsPanel, NoteRowsFollowTheNotesAndTheHeight)
{
    struct Case
    {
        int notes;
        int height;
        int rows;
        int cardHeight;
    };

    const Case cases[] = {
        {0, 480, 1, 134}, {2, 480, 2, 150}, {9, 480, 6, 214}, {9, 200, 3, 166}, {9, 140, 1, 120}, {9, 100, 1, 80},
    };

    for (const auto& c : cases)
    {
        PanelUnderTest p (releaseWith (c.notes), 750, c.height);
        EXPECT_EQ (p.panel.visibleRows, c.rows) << c.notes << " notes at height " << c.height;
        EXPECT_EQ (p.panel.card, juce::Rectangle<int> (205, c.height / 2 - c.cardHeight / 2, 340, c.cardHeight))
            << c.notes << " notes at height " << c.height;
    }

    EXPECT_EQ (PanelUnderTest (releaseWith (0)).panel.notes, juce::StringArray ("Fixes and improvements."));
    EXPECT_EQ (PanelUnderTest (releaseWith (9)).panel.notes.size(), 9);
}

TEST_F (UpdateDetailsPanel, ButtonsShareTheBottomRowUnlessTheReleaseIsCritical)
{
    PanelUnderTest normal (releaseWith (2));
    EXPECT_EQ (normal.panel.downloadButton.getButtonText(), "DOWNLOAD 1.1");
    EXPECT_EQ (normal.panel.downloadButton.getBounds(), juce::Rectangle<int> (219, 279, 156, 26));
    EXPECT_TRUE (normal.panel.skipButton.isVisible());
    EXPECT_EQ (normal.panel.skipButton.getButtonText(), "SKIP THIS VERSION");
    EXPECT_EQ (normal.panel.skipButton.getBounds(), juce::Rectangle<int> (383, 279, 148, 26));
    EXPECT_EQ (normal.panel.closeButton.getBounds(), juce::Rectangle<int> (515, 171, 24, 20));
    EXPECT_EQ (normal.panel.closeButton.getTooltip(), "Close");

    PanelUnderTest critical (releaseWith (2, {}, true));
    EXPECT_FALSE (critical.panel.skipButton.isVisible());
    EXPECT_EQ (critical.panel.downloadButton.getBounds(), juce::Rectangle<int> (219, 279, 312, 26));

    PanelUnderTest narrow (releaseWith (2), 10, 480);
    EXPECT_EQ (narrow.panel.card.getWidth(), 0);
}

TEST_F (UpdateDetailsPanel, EscapeWithoutModifiersCloses)
{
    const juce::ModifierKeys::Flags modifiers[] = {juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                                                   juce::ModifierKeys::altModifier,
                                                   juce::ModifierKeys::commandModifier};

    PanelUnderTest p (releaseWith (1));

    for (auto modifier : modifiers)
    {
        EXPECT_FALSE (p.panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, modifier, 0))) << modifier;
        EXPECT_TRUE (p.panel.isVisible());
    }

    EXPECT_FALSE (p.panel.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (p.panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (p.panel.isVisible());

    // The owner hears of it only once the key event is over.
    EXPECT_EQ (p.closedCalls, 0);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return p.closedCalls == 1; }));
}

TEST_F (UpdateDetailsPanel, PressOutsideTheCardCloses)
{
    PanelUnderTest p (releaseWith (2));
    const auto time = juce::Time::getCurrentTime();
    const auto pressAt = [&] (juce::Point<float> at)
    {
        p.panel.mouseDown ({juce::Desktop::getInstance().getMainMouseSource(),
                            at,
                            {},
                            0.0f,
                            0.0f,
                            0.0f,
                            0.0f,
                            0.0f,
                            &p.panel,
                            &p.panel,
                            time,
                            at,
                            time,
                            1,
                            false});
    };

    pressAt (p.panel.card.getCentre().toFloat());
    pressAt (p.panel.card.getTopLeft().toFloat());
    EXPECT_TRUE (p.panel.isVisible());

    pressAt ({20.0f, 20.0f});
    EXPECT_FALSE (p.panel.isVisible());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return p.closedCalls == 1; }));
}

TEST_F (UpdateDetailsPanel, SkipRecordsTheVersionThenCloses)
{
    PanelUnderTest p (releaseWith (1));
    p.panel.skipButton.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return p.closedCalls == 1; }));
    EXPECT_EQ (p.skippedCalls, 1);
    EXPECT_EQ (p.lastProblem, "");
    EXPECT_EQ (brupdate::readState()["skipped"]["velto"], juce::var ("1.1"));
}

TEST_F (UpdateDetailsPanel, PostedDeletionOfAPanelAlreadyGoneDoesNothing)
{
    int closedCalls = 0;

    {
        brupdate::DetailsPanel panel (releaseWith (1), "1.0.0", {}, [&] { ++closedCalls; }, {});
        panel.close();
    }

    pumpMessagesFor (100);
    EXPECT_EQ (closedCalls, 0);
}

} // namespace

#include "ReferenceImages.h"
#include "UpdateTestSupport.h"

#include <kit/BxTheme.h>
#include <update/DetailsPanel.h>

using namespace testfeed;

namespace
{
// What the rack frame hands the pill.
brupdate::Style rackStyle()
{
    brupdate::Style style;
    style.pill = Bx::Palette::orange;
    style.pillText = juce::Colours::white;
    style.panel = Bx::Palette::ink;
    style.text = Bx::Palette::cream;
    style.muted = Bx::Palette::labelGrey;
    style.accent = Bx::Palette::orange;
    style.font = Fonts::engraved (11.0f);
    style.radius = 3.0f;
    return style;
}

constexpr juce::uint32 kBackdrop = 0xFF4A4540;

struct Backdrop : juce::Component
{
    Backdrop()
    {
        setSize (750, 480);
        addChildComponent (pill);
        pill.setBounds (640, 12, 84, 18);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (kBackdrop)); }

    brupdate::UpdatePill pill{"velto", "1.0.0", rackStyle()};
};

juce::Image render (juce::Component& component, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float)component.getWidth() * scale),
                       juce::roundToInt ((float)component.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return image;
}

bool near (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 &&
           std::abs (a.getBlue() - b.getBlue()) <= 2 && a.getAlpha() == b.getAlpha();
}

class UpdateRendering : public UpdateTest
{
protected:
    void SetUp() override
    {
        UpdateTest::SetUp();
        writeCache (offering ("1.1", object ({{"date", "12 December 2026"},
                                              {"notes", array ({"Smoother wow and flutter at high Wobble settings",
                                                                "Chrome tape hiss now matches the deck",
                                                                "Lower CPU use when Mix is at 0%",
                                                                "VU meters settle faster after transport stops"})}})),
                    now(), now());
    }
};

TEST_F (UpdateRendering, Pill)
{
    Backdrop editor;
    ASSERT_TRUE (editor.pill.isVisible());
    const auto image = render (editor.pill, 4.0f);
    savePng (image, "pill.png");

    EXPECT_TRUE (near (image.getPixelAt (4 * 42, 4 * 1), Bx::Palette::orange));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // the rounded corner
}

TEST_F (UpdateRendering, OpenPanelOverTheEditor)
{
    Backdrop editor;
    editor.pill.showDetails();
    const auto image = render (editor, 2.0f);
    savePng (image, "details-panel.png");

    const auto dimmed = juce::Colour (kBackdrop).interpolatedWith (juce::Colours::black, 115.0f / 255.0f);
    EXPECT_TRUE (near (image.getPixelAt (20, 20), dimmed));
    EXPECT_TRUE (near (image.getPixelAt (2 * 535, 2 * 200), Bx::Palette::ink));    // card
    EXPECT_TRUE (near (image.getPixelAt (2 * 206, 2 * 240), Bx::Palette::orange)); // stripe
}
// What the user sees when DOWNLOAD could not start a browser (here: no opener on PATH).
TEST_F (UpdateRendering, BrowserProblemPicture)
{
    const auto savedPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", folder.getChildFile ("no-opener").getFullPathName().toRawUTF8(), 1);

    Backdrop editor;
    editor.pill.showDetails();
    juce::Component::SafePointer<brupdate::DetailsPanel> panel;

    for (auto* child : editor.getChildren())
        if (auto* details = dynamic_cast<brupdate::DetailsPanel*> (child))
            panel = details;

    ASSERT_TRUE (panel != nullptr);
    panel->downloadButton.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return panel != nullptr && panel->problem.isNotEmpty(); }));
    setenv ("PATH", savedPath.toRawUTF8(), 1);

    ASSERT_TRUE (panel != nullptr && panel->isVisible());
    EXPECT_TRUE (
        matchesReference (render (editor, 2.0f), juce::File (VELTO_UPDATE_PICTURES), "details-panel-browser-problem"));
}
} // namespace

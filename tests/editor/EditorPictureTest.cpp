/*
 * Renders the full editor at two window widths, at display scales 1 and 2, and with or without an
 * update offered, then compares each render pixel by pixel with a stored reference picture named
 * after the case. The processor's levels are fixed and the meters ticked first, so they show
 * settled levels.
 */
#include "EditorTestSupport.h"
#include "ReferenceImages.h"

#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

// The editor as a host shows it, compared pixel by pixel with the committed pictures in
// tests/editor/references (VELTO_UPDATE_REFERENCES=1 rewrites them; see the README).
namespace
{
const juce::File kReferences{VELTO_EDITOR_REFERENCES};

struct PictureCase
{
    const char* name;
    int width;
    float displayScale;
    bool updateOffered;
};

class EditorPicture : public ::testing::TestWithParam<PictureCase>
{
};

// Test names take only letters, digits and underscores, so "editor-750x480@2x" becomes
// "editor_750by480_at2by".
INSTANTIATE_TEST_SUITE_P (Windows, EditorPicture,
                          ::testing::Values (PictureCase{"editor-750x480", 750, 1.0f, false},
                                             PictureCase{"editor-750x480@2x", 750, 2.0f, false},
                                             PictureCase{"editor-1125x720", 1125, 1.0f, false},
                                             PictureCase{"editor-750x480-update", 750, 1.0f, true}),
                          [] (const auto& caseInfo)
                          {
                              return juce::String (caseInfo.param.name)
                                  .replace ("-", "_")
                                  .replace ("@", "_at")
                                  .replace ("x", "by")
                                  .toStdString();
                          });

// Fills the release the pill shows and makes it visible, as if an update had been found.
void announce (brupdate::UpdatePill& pill)
{
    pill.release.id = "velto";
    pill.release.name = "Velto";
    pill.release.version = "1.1.0";
    pill.release.url = "https://brindle-audio.com/velto.dmg";
    pill.setVisible (true);
}

// Music playing: the meters settle on steady levels while blocks keep arriving.
TEST_P (EditorPicture, MatchesItsReference)
{
    VeltoProcessor processor;
    processor.inputLevel = 0.32f;
    processor.outputLevel = 0.45f;

    VeltoEditor editor (processor);
    auto& rack = *childrenOfType<RackPanel> (editor).getFirst();
    if (GetParam().updateOffered)
        announce (*childrenOfType<brupdate::UpdatePill> (rack).getFirst());

    // Keeps the 750:480 aspect: width 1125 gives 720.
    editor.setSize (GetParam().width, GetParam().width * 480 / 750);
    const auto meters = childrenOfType<VeltoVu> (*childrenOfType<VeltoFace> (rack).getFirst());
    for (int tick = 0; tick < 40; ++tick)
    {
        // Each round counts a new block before ticking the meters, and 40 rounds let them settle
        // on the fixed levels.
        ++processor.blockCount;
        for (auto* meter : meters)
            meter->tick();
    }

    // The display scale sets the snapshot's pixel density: at 2 the picture has twice the pixels
    // in each direction.
    const auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, GetParam().displayScale);
    EXPECT_TRUE (matchesReference (picture, kReferences, GetParam().name));
}
} // namespace

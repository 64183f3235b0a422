#include "EditorTestSupport.h"

#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

namespace
{
struct SnapshotCase
{
    const char* name;
    int width;
    int height;
    bool updateOffered;
};

class EditorSnapshot : public ::testing::TestWithParam<SnapshotCase>
{
};

INSTANTIATE_TEST_SUITE_P (
    Windows, EditorSnapshot,
    ::testing::Values (SnapshotCase{"750x480", 750, 480, false}, SnapshotCase{"1125x720", 1125, 720, false},
                       SnapshotCase{"750x480-update", 750, 480, true}),
    [] (const auto& caseInfo)
    { return juce::String (caseInfo.param.name).replace ("-", "_").replace ("x", "by").toStdString(); });

void announce (brupdate::UpdatePill& pill)
{
    pill.release.id = "velto";
    pill.release.name = "Velto";
    pill.release.version = "1.1.0";
    pill.release.url = "https://brindle-audio.com/velto.dmg";
    pill.setVisible (true);
}

// Renders the editor as a host would show it, with music playing, for a look at the result.
TEST_P (EditorSnapshot, RendersTheWholeEditor)
{
    VeltoProcessor processor;
    processor.inputLevel = 0.32f;
    processor.outputLevel = 0.45f;

    VeltoEditor editor (processor);
    auto& rack = *childrenOfType<RackPanel> (editor).getFirst();
    if (GetParam().updateOffered)
        announce (*childrenOfType<brupdate::UpdatePill> (rack).getFirst());

    editor.setSize (GetParam().width, GetParam().height);
    for (auto* meter : childrenOfType<VeltoVu> (*childrenOfType<VeltoFace> (rack).getFirst()))
        for (int tick = 0; tick < 30; ++tick)
            meter->timerCallback();

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    ASSERT_EQ (image.getWidth(), GetParam().width);
    ASSERT_EQ (image.getHeight(), GetParam().height);

    const auto file = testOutputFile ("velto-editor-" + juce::String (GetParam().name) + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    std::cout << "editor snapshot: " << file.getFullPathName() << std::endl;
}
} // namespace

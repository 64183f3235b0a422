#include "EditorTestSupport.h"

#include "editor/VeltoFace.h"

#include <gtest/gtest.h>

namespace
{
struct LogoClickCase
{
    const char* name;
    juce::Point<float> release;
    int expectedCalls;
};

class FaceLogoClick : public ::testing::TestWithParam<LogoClickCase>
{
};

// At 750 px (s = 0.75) the logo plate spans x 600 … 705 and y 352.5 … 465, right and bottom open.
INSTANTIATE_TEST_SUITE_P (At750Pixels, FaceLogoClick,
                          ::testing::Values (LogoClickCase{"topLeftCorner", {600.0f, 352.5f}, 1},
                                             LogoClickCase{"middle", {650.0f, 400.0f}, 1},
                                             LogoClickCase{"justInsideBottomRight", {704.9f, 464.9f}, 1},
                                             LogoClickCase{"bottomEdge", {650.0f, 465.0f}, 0},
                                             LogoClickCase{"rightEdge", {705.0f, 400.0f}, 0},
                                             LogoClickCase{"justLeftOfIt", {599.99f, 400.0f}, 0},
                                             LogoClickCase{"justAboveIt", {650.0f, 352.4f}, 0},
                                             LogoClickCase{"elsewhereOnTheFace", {300.0f, 200.0f}, 0}),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST_P (FaceLogoClick, OpensOneAboutBoxOnlyForAReleaseInsideTheLogoCorner)
{
    VeltoFace face;
    face.setSize (750, 480);
    int calls = 0;
    face.onLogoClick = [&calls] { ++calls; };

    face.mouseUp (mouseEventAt (face, GetParam().release, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (calls, GetParam().expectedCalls);

    // The host's context-menu gesture never opens the about box.
    face.mouseUp (mouseEventAt (face, GetParam().release, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (calls, GetParam().expectedCalls);
}

TEST (FaceLogoClickWithoutHandler, DoesNothing)
{
    VeltoFace face;
    face.setSize (750, 480);
    face.mouseUp (mouseEventAt (face, {650.0f, 400.0f}));
}

juce::Image render (VeltoFace& face)
{
    juce::Image image (juce::Image::ARGB, face.getWidth(), face.getHeight(), true);
    juce::Graphics g (image);
    face.paintEntireComponent (g, false);
    return image;
}

int brightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                ++count;
    return count;
}

TEST (FacePainting, WithoutArtworkShowsDarkBrownWithThePatchAndBothTexts)
{
    VeltoFace face;
    face.setSize (750, 480);
    const auto image = render (face);

    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xff17110c));
    EXPECT_EQ (image.getPixelAt (400, 300), juce::Colour (0xff17110c));

    // The patch starts lighter at its top-left corner than the plain background.
    EXPECT_GT (image.getPixelAt (601, 354).getBrightness(), juce::Colour (0xff17110c).getBrightness() + 0.02f);

    // Name box x 611.25 … 693.75, y 364.5 … 402; subtitle box the same width, y 411 … 427.5.
    EXPECT_GT (brightPixels (image, {611, 365, 83, 37}), 100);
    EXPECT_GT (brightPixels (image, {611, 411, 83, 17}), 20);
}

TEST (FacePainting, StretchesTheArtworkToAnyAspectRatio)
{
    // Left half red, right half blue.
    juce::Image artwork (juce::Image::RGB, 20, 10, false);
    artwork.clear ({0, 0, 10, 10}, juce::Colours::red);
    artwork.clear ({10, 0, 10, 10}, juce::Colours::blue);

    VeltoFace face;
    face.image = artwork;
    face.setSize (300, 100);
    const auto image = render (face);

    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (140, 50), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (160, 50), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (297, 2), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (140, 97), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (160, 97), juce::Colours::blue);
}
} // namespace

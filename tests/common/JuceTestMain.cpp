#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Tests draw into images and drive components directly; they need JUCE's message manager
// and GUI singletons, but never open a window.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}

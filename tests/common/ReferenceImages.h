#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

// Compares a rendered picture with its committed reference, `<folder>/<name>.png`. A pixel
// differs when one of its channels is more than `channelTolerance` steps off; up to
// `differingShare` of the pixels may differ (text edges, rounding in another build). On failure
// the picture and a map of the differing pixels go to the test-output folder.
//
// Regenerating a reference is deliberate: run the test with VELTO_UPDATE_REFERENCES=1, look at
// the new PNGs, and commit them. The test then writes instead of comparing, and fails, so that a
// run which rewrote references is never mistaken for a passing one.
::testing::AssertionResult matchesReference (const juce::Image& picture, const juce::File& folder,
                                             const juce::String& name, int channelTolerance = 24,
                                             double differingShare = 0.002);

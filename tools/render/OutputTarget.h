#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Why a render must not write `output`, or an empty string if it may: a folder is never replaced,
// and neither is any of the inputs, however it is reached (links, "..", hard links).
juce::String outputTargetProblem (const juce::File& output, const std::vector<juce::File>& inputs);

// True if both names lead to one file on disk, by device and inode after following links.
bool isSameFile (const juce::File& a, const juce::File& b);

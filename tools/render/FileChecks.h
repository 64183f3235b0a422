#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Why a render must not write `output`, or an empty string if it may: a folder, a device or a pipe
// is never replaced, and neither is any of the inputs, however it is reached (links, "..", hard links).
// A render writes a new file and renames it onto the old one, so a read-only file (which the rename
// would replace all the same) and a file with several hard links (whose other names would keep the
// old take) are refused as well; the user decides what becomes of them.
juce::String outputTargetProblem (const juce::File& output, const std::vector<juce::File>& inputs);

// True if both names lead to one file on disk, by device and inode after following links.
bool isSameFile (const juce::File& a, const juce::File& b);

// True if the name leads (after following links) to something that exists but is neither a folder
// nor a regular file: a device, a pipe or a socket. Opening a pipe would wait for a writer forever,
// and replacing a device node would break the system.
bool isSpecialFile (const juce::File& file);

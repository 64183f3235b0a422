#pragma once

#include <juce_core/juce_core.h>

// The update files live in a folder that anything running as this user can fill: a pipe there
// would block an open() forever, and a link would have the plug-in read or replace another file.
namespace brupdate
{
// Reads a regular file of at most maxBytes, without following a link and without waiting on a
// pipe or device; false when the file is absent, is anything else, is larger or cannot be read.
bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& content);

// Replaces the file as a whole or not at all: a new file beside it is written, flushed to the
// disk and read back byte for byte, then renamed over the old one; the folder is flushed too, so
// the rename outlasts a power cut.
bool replaceRegularFile (const juce::File& file, const juce::MemoryBlock& content);
} // namespace brupdate

#pragma once

#include <juce_core/juce_core.h>

namespace brupdate
{
// Opens an acceptable link in the user's browser; false when the link is refused or nothing
// could be started. On Linux the opener gets the link as one argument, never through a shell.
bool openInBrowser (const juce::String& url);

// Shows a folder of the user's in the file manager, the same way: never through a shell, whatever
// characters the folder's path holds.
bool openFolder (const juce::File& folder);
} // namespace brupdate

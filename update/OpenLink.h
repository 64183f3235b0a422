#pragma once

#include <juce_core/juce_core.h>

namespace brupdate
{
// Opens an acceptable link in the user's browser; false when the link is refused or nothing
// could be started. On Linux the opener gets the link as one argument, never through a shell.
bool openInBrowser (const juce::String& url);
} // namespace brupdate

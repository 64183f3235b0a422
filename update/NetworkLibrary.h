#pragma once

namespace brupdate
{
// False when the system library JUCE downloads through cannot be loaded (libcurl on Linux, which
// JUCE opens only when a download starts so that the plug-in loads on machines without it). JUCE's
// WebInputStream does not survive a missing libcurl, so the update check asks this first.
bool networkLibraryAvailable();
} // namespace brupdate

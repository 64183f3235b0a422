#pragma once

#include <juce_core/juce_core.h>

// Where the maker lives on the web and which download this build may be offered.
namespace brupdate
{
inline constexpr const char* kSiteDomain = "brindle-audio.com";

inline juce::String siteRoot()
{
    return juce::String ("https://") + kSiteDomain;
}

inline juce::String defaultFeedAddress()
{
    return siteRoot() + "/updates.json";
}

// The feed keys downloads by operating system; a build must never be offered another system's installer.
inline constexpr const char* platformKey()
{
#if JUCE_MAC
    return "mac";
#elif JUCE_WINDOWS
    return "windows";
#else
    return "linux";
#endif
}
} // namespace brupdate

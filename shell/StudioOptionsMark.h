#pragma once

#include "StudioOptions.h"

#include <juce_core/juce_core.h>

// The engineers' options, kept as attributes of the saved state's root element: alignDry="1" and
// linkedWow="1". Written only when on, so a fresh instance and older projects save exactly as
// before; absent means off.
namespace veltostate
{
inline constexpr const char* alignDryAttribute = "alignDry";
inline constexpr const char* linkedWowAttribute = "linkedWow";

void writeStudioOptions (juce::XmlElement& root, const brindle::StudioOptions& options);

// Only "1" switches an option on.
brindle::StudioOptions readStudioOptions (const juce::XmlElement& root);
} // namespace veltostate

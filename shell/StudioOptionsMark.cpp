/*
 * Writing an option that is off leaves an attribute already on the root untouched, and any value
 * other than "1", such as "true", reads back as off.
 */
#include "StudioOptionsMark.h"

namespace veltostate
{
void writeStudioOptions (juce::XmlElement& root, const brindle::StudioOptions& options)
{
    if (options.alignDry)
        root.setAttribute (alignDryAttribute, "1");

    if (options.linkedWow)
        root.setAttribute (linkedWowAttribute, "1");
}

brindle::StudioOptions readStudioOptions (const juce::XmlElement& root)
{
    return {root.getStringAttribute (alignDryAttribute) == "1", root.getStringAttribute (linkedWowAttribute) == "1"};
}
} // namespace veltostate

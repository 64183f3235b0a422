// Any bytes in place of the standalone app's settings file: the check must not crash or hang, and
// a file it lets through must be one JUCE reads whole (else JUCE would drop it and overwrite it at
// quit) and parses again without trouble, as the app does for its audio setup and on saving.
#include "FuzzTarget.h"
#include "SettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
// Created once and never destroyed, as libFuzzer ends the run with exit().
const juce::File& settingsFile()
{
    static auto* file = new juce::File (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                            .getChildFile ("velto-fuzz-settings-" + juce::String (getpid()))
                                            .getChildFile ("Velto.settings"));
    file->getParentDirectory().createDirectory();
    return *file;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto& file = settingsFile();

    if (!file.replaceWithData (data, size) || !veltosettings::checkSettingsFile (file).readable)
        return 0;

    juce::PropertiesFile::Options options;
    options.doNotSave = true;
    juce::PropertiesFile properties (file, options);

    if (!properties.isValidFile())
        std::abort();

    juce::ignoreUnused (properties.getXmlValue ("audioSetup"));

    for (const auto& value : properties.getAllProperties().getAllValues())
        juce::ignoreUnused (juce::parseXML (value));

    return 0;
}

#include "BundleChecks.h"

#include "FileChecks.h"
#include "NestingScan.h"

namespace
{
// Real metadata nests a handful of levels; the parsers fail only thousands deep.
constexpr int kMaxNesting = 64;
constexpr juce::int64 kMaxModuleInfoBytes = 1 << 20;
constexpr juce::int64 kMaxTurtleBytes = 16 << 20;

juce::String metadataFileProblem (const juce::File& file, MarkupSyntax syntax, juce::int64 maxBytes)
{
    const auto name = "'" + file.getFullPathName() + "'";
    // A pipe would make the parser wait for a writer forever.
    if (isSpecialFile (file))
        return name + " is not a regular file; the bundle is not loaded";
    if (file.getSize() > maxBytes)
        return name + " is larger than " + juce::String (maxBytes >> 20) + " MiB; the bundle is not loaded";

    juce::MemoryBlock content;
    if (!file.loadFileAsData (content))
        return "cannot read " + name;

    const std::string_view text (static_cast<const char*> (content.getData()), content.getSize());
    if (nestingDepth (text, syntax, kMaxNesting) > kMaxNesting)
        return name + " nests deeper than " + juce::String (kMaxNesting) + " levels; the bundle is not loaded";
    return {};
}
} // namespace

juce::String bundleMetadataProblem (const juce::File& bundle)
{
    if (bundle.hasFileExtension ("vst3"))
    {
        // Both places JUCE's VST3 hosting reads it from.
        for (const auto& moduleInfo : {bundle.getChildFile ("Contents/Resources/moduleinfo.json"),
                                       bundle.getChildFile ("Contents/moduleinfo.json")})
            if (moduleInfo.exists() && !moduleInfo.isDirectory())
                if (auto problem = metadataFileProblem (moduleInfo, MarkupSyntax::json, kMaxModuleInfoBytes);
                    problem.isNotEmpty())
                    return problem;
    }

    if (bundle.hasFileExtension ("lv2"))
    {
        for (const auto& entry : juce::RangedDirectoryIterator (bundle, true, "*", juce::File::findFiles,
                                                                juce::File::FollowSymlinks::noCycles))
            if (entry.getFile().hasFileExtension ("ttl"))
                if (auto problem = metadataFileProblem (entry.getFile(), MarkupSyntax::turtle, kMaxTurtleBytes);
                    problem.isNotEmpty())
                    return problem;
    }
    return {};
}

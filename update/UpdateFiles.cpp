#include "UpdateFiles.h"

#include "SafeJson.h"

namespace brupdate
{
namespace
{
juce::File defaultUpdatesFolder()
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#if JUCE_MAC
    return appData.getChildFile ("Application Support/Brindle/Updates");
#else
    return appData.getChildFile ("Brindle/Updates");
#endif
}

juce::var asObject (juce::var value)
{
    return isJsonObject (value) ? value : juce::var (new juce::DynamicObject());
}
} // namespace

juce::File updatesFolder()
{
    const auto custom = juce::SystemStats::getEnvironmentVariable ("BRINDLE_UPDATE_DIR", {}).trim();
    const auto folder =
        custom.startsWithChar ('~') || custom.startsWithChar ('/') ? juce::File (custom) : defaultUpdatesFolder();

    if (!folder.isDirectory())
        folder.createDirectory();

    return folder;
}

juce::File stateFile()
{
    return updatesFolder().getChildFile ("state.json");
}

juce::File cacheFile()
{
    return updatesFolder().getChildFile ("feed.json");
}

juce::InterProcessLock& fileLock()
{
    static juce::InterProcessLock lock ("BrindleUpdatesState");
    return lock;
}

juce::var readJsonFile (const juce::File& file)
{
    if (!file.existsAsFile())
        return {};

    juce::FileInputStream in (file);

    if (!in.openedOk())
        return {};

    // Reading one byte past the limit tells an oversized file apart without trusting a size taken earlier.
    juce::MemoryBlock content;
    in.readIntoMemoryBlock (content, (ssize_t)kMaxStateFileBytes + 1);

    if ((juce::int64)content.getSize() > kMaxStateFileBytes)
        return {};

    return parseSafeJson (content.getData(), content.getSize());
}

void writeJsonFile (const juce::File& file, const juce::var& document)
{
    file.replaceWithText (juce::JSON::toString (document), false, false, "\n");
}

juce::var readState()
{
    const juce::InterProcessLock::ScopedLockType guard (fileLock());
    return asObject (readJsonFile (stateFile()));
}

void recordSkip (const juce::String& productId, const juce::String& version)
{
    if (productId.isEmpty())
        return;

    const juce::InterProcessLock::ScopedLockType guard (fileLock());
    const auto file = stateFile();
    auto state = asObject (readJsonFile (file));
    auto skipped = state["skipped"];

    if (!isJsonObject (skipped))
    {
        skipped = juce::var (new juce::DynamicObject());
        state.getDynamicObject()->setProperty ("skipped", skipped);
    }

    skipped.getDynamicObject()->setProperty (productId, version);
    writeJsonFile (file, state);
}
} // namespace brupdate

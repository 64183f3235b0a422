#pragma once

#include <juce_core/juce_core.h>

// Records, while one exists, every fsync() (as the path of what was flushed) and rename() this
// process makes, in order: "fsync <path>", "rename <from> <to>". The test program defines both
// calls itself and hands them on to the C library, so the code under test is unchanged.
class DiskSyncLog
{
public:
    DiskSyncLog();
    ~DiskSyncLog();

    juce::StringArray events() const;

    JUCE_DECLARE_NON_COPYABLE (DiskSyncLog)
};

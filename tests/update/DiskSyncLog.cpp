#include "DiskSyncLog.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace
{
std::mutex logLock;
std::atomic<bool> recording{false};
juce::StringArray logged;

void note (const juce::String& event)
{
    const std::lock_guard<std::mutex> guard (logLock);
    logged.add (event);
}

juce::String pathOf (int descriptor)
{
    char target[4096];
    const auto link = "/proc/self/fd/" + std::to_string (descriptor);
    const auto length = ::readlink (link.c_str(), target, sizeof (target) - 1);
    return length > 0 ? juce::String::fromUTF8 (target, (int)length) : juce::String (descriptor);
}

template <typename Function> Function next (const char* name)
{
    return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
}
} // namespace

extern "C" int fsync (int descriptor)
{
    static const auto real = next<int (*) (int)> ("fsync");

    if (recording)
        note ("fsync " + pathOf (descriptor));

    return real (descriptor);
}

extern "C" int rename (const char* from, const char* to) noexcept
{
    static const auto real = next<int (*) (const char*, const char*)> ("rename");

    if (recording)
        note (juce::String ("rename ") + juce::String::fromUTF8 (from) + " " + juce::String::fromUTF8 (to));

    return real (from, to);
}

DiskSyncLog::DiskSyncLog()
{
    const std::lock_guard<std::mutex> guard (logLock);
    logged.clear();
    recording = true;
}

DiskSyncLog::~DiskSyncLog()
{
    const std::lock_guard<std::mutex> guard (logLock);
    recording = false;
}

juce::StringArray DiskSyncLog::events() const
{
    const std::lock_guard<std::mutex> guard (logLock);
    return logged;
}

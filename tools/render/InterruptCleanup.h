#pragma once

#include <string>

// What SIGINT, SIGTERM and SIGHUP leave behind. They end the renderer as they always do, but first
// the handler removes the output's temporary file; while JUCE's LV2 hosting keeps its folder of
// LV2 core bundles on disk (a load of well under a second), they wait until it is gone.
// The handler only unlinks a path prepared beforehand and re-raises: nothing in it allocates.
namespace interruptcleanup
{
// Installs the handlers; the first call does it, later calls do nothing.
void install();

// While one lives, an interrupt removes `path` before it ends the program (one at a time).
class RemovedOnInterrupt
{
public:
    explicit RemovedOnInterrupt (const std::string& path);
    ~RemovedOnInterrupt();
    RemovedOnInterrupt (const RemovedOnInterrupt&) = delete;
    RemovedOnInterrupt& operator= (const RemovedOnInterrupt&) = delete;
};

// While one lives, an interrupt is held back and takes effect when it ends.
class InterruptsHeld
{
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld (const InterruptsHeld&) = delete;
    InterruptsHeld& operator= (const InterruptsHeld&) = delete;
};
} // namespace interruptcleanup

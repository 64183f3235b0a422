#include "InterruptCleanup.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace interruptcleanup
{
namespace
{
constexpr int kSignals[]{SIGINT, SIGTERM, SIGHUP};

// Written before `removalArmed` is set and left alone while it is, so the handler, on whichever
// thread it runs, reads a whole path.
char pathToRemove[PATH_MAX + 1];
std::atomic<bool> removalArmed{false};
std::atomic<int> holdDepth{0};
std::atomic<int> heldSignal{0};

static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
               "the signal handler may only use lock-free atomics");

void endBy (int signal)
{
    if (removalArmed.load())
        unlink (pathToRemove);

    struct sigaction defaultAction
    {
    };
    defaultAction.sa_handler = SIG_DFL;
    sigaction (signal, &defaultAction, nullptr);
    // Inside the handler the signal stays blocked until it returns, and then ends the program.
    raise (signal);
}

void onSignal (int signal)
{
    if (holdDepth.load() > 0)
    {
        heldSignal.store (signal);
        return;
    }
    endBy (signal);
}
} // namespace

void install()
{
    static const bool installed = []
    {
        struct sigaction action
        {
        };
        action.sa_handler = onSignal;
        action.sa_flags = SA_RESTART; // a held signal must not break the load it waits for
        sigemptyset (&action.sa_mask);
        for (const int signal : kSignals)
            sigaddset (&action.sa_mask, signal);

        for (const int signal : kSignals)
        {
            // A signal the caller chose to ignore (nohup, a background job) stays ignored.
            struct sigaction previous
            {
            };
            if (sigaction (signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
                sigaction (signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

RemovedOnInterrupt::RemovedOnInterrupt (const std::string& path)
{
    if (path.size() >= sizeof (pathToRemove))
        return;
    std::memcpy (pathToRemove, path.c_str(), path.size() + 1);
    removalArmed.store (true);
}

RemovedOnInterrupt::~RemovedOnInterrupt()
{
    removalArmed.store (false);
}

InterruptsHeld::InterruptsHeld()
{
    holdDepth.fetch_add (1);
}

InterruptsHeld::~InterruptsHeld()
{
    if (holdDepth.fetch_sub (1) == 1)
        if (const int signal = heldSignal.exchange (0); signal != 0)
            endBy (signal);
}
} // namespace interruptcleanup

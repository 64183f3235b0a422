#include <update/UpdateFiles.h>

#include <csignal>
#include <sys/resource.h>

// Records skips for products "<prefix>0" … "<prefix>N-1" in the updates folder that
// BRINDLE_UPDATE_DIR names: the second process of the concurrent-skip and full-disk tests.
// An optional third argument caps the size of any file this process writes, as a full disk would;
// A skip reported busy is tried again after a short pause, as a user would click again, for up to
// 20 s; the exit code is 3 when a skip was in the end reported as not saved.
int main (int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return 2;

    if (argc == 4)
    {
        const rlimit cap{(rlim_t)juce::String (argv[3]).getLargeIntValue(), RLIM_INFINITY};
        std::signal (SIGXFSZ, SIG_IGN);
        setrlimit (RLIMIT_FSIZE, &cap);
    }

    const juce::String prefix (argv[1]);
    const auto count = juce::String (argv[2]).getIntValue();
    auto allSaved = true;

    for (int i = 0; i < count; ++i)
    {
        const auto until = juce::Time::getMillisecondCounter() + 20000;
        auto problem = brupdate::recordSkip (prefix + juce::String (i), "1." + juce::String (i));

        while (problem == brupdate::kFilesBusy && juce::Time::getMillisecondCounter() < until)
        {
            juce::Thread::sleep (juce::Random::getSystemRandom().nextInt ({1, 10}));
            problem = brupdate::recordSkip (prefix + juce::String (i), "1." + juce::String (i));
        }

        allSaved = problem.isEmpty() && allSaved;
    }

    return allSaved ? 0 : 3;
}

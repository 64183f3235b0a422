#include <update/UpdateFiles.h>

// Records skips for products "<prefix>0" … "<prefix>N-1" in the updates folder that
// BRINDLE_UPDATE_DIR names: the second process of the concurrent-skip test.
int main (int argc, char** argv)
{
    if (argc != 3)
        return 2;

    const juce::String prefix (argv[1]);
    const auto count = juce::String (argv[2]).getIntValue();

    for (int i = 0; i < count; ++i)
        brupdate::recordSkip (prefix + juce::String (i), "1." + juce::String (i));

    return 0;
}

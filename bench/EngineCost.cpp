// velto_engine_cost plain|fast [seconds]: renders the default scenario (48 kHz stereo, 512-sample
// blocks, controls at their defaults) through one engine and nothing else, for callgrind.sh to count.
#include "EngineDrive.h"
#include "PlainVelto.h"
#include "Velto.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
template <typename Engine>
void render (long frames)
{
    enginedrive::Renderer<Engine> renderer ({ "defaults", 48000.0, true, false, 512 });
    renderer.render (frames);
}
} // namespace

int main (int argc, char** argv)
{
    const std::string engine = argc > 1 ? argv[1] : "";
    const double seconds = argc > 2 ? std::atof (argv[2]) : 1.0;
    if ((engine != "plain" && engine != "fast") || ! (seconds > 0.0))
    {
        std::fprintf (stderr, "usage: velto_engine_cost plain|fast [seconds]\n");
        return 2;
    }

    flushDenormals();
    const long frames = (long) (seconds * 48000.0);
    if (engine == "plain")
        render<oracle::PlainVelto> (frames);
    else
        render<brindle::Velto> (frames);
    // The frame count, and the instruction set a new engine runs on (VELTO_SIMD can narrow it).
    std::printf ("%ld %s\n", frames, brindle::nameOf (brindle::widestInstructionSet()));
    return 0;
}

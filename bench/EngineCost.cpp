// velto_engine_cost plain|fast [seconds] [block size] [held|gliding]: renders 48 kHz stereo (by default
// in 512-sample blocks, controls held at their defaults; gliding moves all four every block) through
// one engine and nothing else, for callgrind.sh to count.
#include "EngineDrive.h"
#include "PlainVelto.h"
#include "Velto.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
template <typename Engine>
void render (long frames, int blockSize, bool glide)
{
    enginedrive::Renderer<Engine> renderer ({ "cost", 48000.0, true, glide, blockSize });
    renderer.render (frames);
}
} // namespace

int main (int argc, char** argv)
{
    const std::string engine = argc > 1 ? argv[1] : "";
    const double seconds = argc > 2 ? std::atof (argv[2]) : 1.0;
    const int blockSize = argc > 3 ? std::atoi (argv[3]) : 512;
    const std::string controls = argc > 4 ? argv[4] : "held";
    if ((engine != "plain" && engine != "fast") || ! (seconds > 0.0) || blockSize < 1 || blockSize > 48000
        || (controls != "held" && controls != "gliding"))
    {
        std::fprintf (stderr, "usage: velto_engine_cost plain|fast [seconds] [block size] [held|gliding]\n");
        return 2;
    }
    const bool glide = controls == "gliding";

    flushDenormals();
    const long frames = (long) (seconds * 48000.0);
    if (engine == "plain")
        render<oracle::PlainVelto> (frames, blockSize, glide);
    else
        render<brindle::Velto> (frames, blockSize, glide);
    // The frame count, and the instruction set a new engine runs on (VELTO_SIMD can narrow it).
    std::printf ("%ld %s\n", frames, brindle::nameOf (brindle::widestInstructionSet()));
    return 0;
}

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Eight seconds of test material made in code, so the tool has something worth hearing with
// no input file: a pad playing Am–F–C–G, a bass line, kick, snare and hi-hats, stereo, peaking at
// about −3 dBFS.
juce::AudioBuffer<float> synthesiseDemo (double sampleRate);

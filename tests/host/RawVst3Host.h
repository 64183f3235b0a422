#pragma once

// A small VST3 host on the SDK's interfaces alone: it opens the built bundle with dlopen, creates
// the component and the controller through the factory, connects them and drives the audio
// interfaces directly, so that tests can call them the way careless hosts do.
#include "Vst3MemoryStream.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <array>
#include <string>
#include <vector>

namespace rawvst3
{
using namespace Steinberg;

// The plug-in's factory, from the bundle opened once per process. The module stays mapped: JUCE
// inside it may still own threads and singletons at exit.
IPluginFactory* factory();

std::array<char, 16> idFromHex (const std::string& text);

// One parameter change at the start of a block, as a normalised value.
struct ParameterChange
{
    Vst::ParamID id;
    double value;
};

using Stereo = std::array<std::vector<float>, 2>;

// One instance of the plug-in: component and controller, initialised and connected.
class Plugin
{
public:
    Plugin();
    ~Plugin();

    Plugin (const Plugin&) = delete;
    Plugin& operator= (const Plugin&) = delete;

    // Bus activation, setupProcessing with `maxSamplesPerBlock`, setActive and setProcessing, in
    // the order the SDK asks hosts to use.
    void start (double sampleRate, int maxSamplesPerBlock);

    // One process call on separate input and output buffers, as long as the input is; the
    // changes arrive at sample 0. `result` receives what process returned.
    Stereo process (const Stereo& input, const std::vector<ParameterChange>& changes = {}, tresult* result = nullptr);

    // A process call with no audio, which hosts use to hand over parameter changes alone.
    void flushParameters (const std::vector<ParameterChange>& changes);

    Vst::ParamID parameterId (const std::string& title) const;
    Vst::ParamID bypassId() const;

    std::string state();
    tresult restore (const std::string& blob);

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;

    // Heap allocations the plug-in made on this thread during the last call to process.
    long lastProcessAllocations = 0;

private:
    Vst::IConnectionPoint* componentConnection = nullptr;
    Vst::IConnectionPoint* controllerConnection = nullptr;
    bool active = false;
};

// A saved-state blob as JUCE's copyXmlToBinary lays it out: "VC2!", length, text, zero byte.
std::string stateBlob (const std::string& xml);

// JUCE's wrapper appends its own data to every state: eight zero bytes, a binary value tree, the
// tree's size as a little-endian 64-bit number, and "JUCEPrivateData". Hostile states lie about it.
std::string withWrapperTrailer (const std::string& state, const std::string& tree, uint64 claimedSize);

Stereo sine (int numSamples, double hz, float amplitude, double sampleRate, int offset = 0);
Stereo silence (int numSamples);
Stereo concatenate (const std::vector<Stereo>& parts);

// Largest absolute sample, and largest step between neighbouring samples, over both channels.
float peak (const Stereo& audio, size_t from = 0, size_t to = SIZE_MAX);
float largestStep (const Stereo& audio, size_t from = 0, size_t to = SIZE_MAX);
double rms (const Stereo& audio, size_t from = 0, size_t to = SIZE_MAX);
} // namespace rawvst3

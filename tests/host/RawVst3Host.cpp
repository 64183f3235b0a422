/*
 * Hosts the plug-in binary through raw VST3 interfaces for tests. factory() maps the module once
 * per process, and each Plugin creates, initialises and connects a component and a controller from
 * that factory. Calls run in order: the constructor, then start, then any number of process or
 * flushParameters calls; the destructor undoes them in reverse. ParameterChanges and
 * ParameterQueue are stack-lived adapters that turn a list of ParameterChange values into the
 * interfaces process reads. The free functions build state blobs and test signals and measure
 * rendered audio.
 */
#include "RawVst3Host.h"

#include "AllocationCounter.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace rawvst3
{
namespace
{
using GetFactoryFunction = IPluginFactory*(PLUGIN_API*)();
using ModuleEntryFunction = bool (*) (void*);

// Class IDs as 32 hex characters; idFromHex turns each into a 16-byte TUID before createInstance
// sees it.
constexpr const char* kComponentId = "ABCDEF019182FAEB42726E64566C7478";
constexpr const char* kControllerId = "ABCDEF011234ABCD42726E64566C7478";

// Compares all 16 bytes of two interface IDs; the queryInterface implementations below use it to
// decide which interfaces they answer to.
bool sameId (const TUID a, const TUID b)
{
    return std::memcmp (a, b, sizeof (TUID)) == 0;
}

// Returns the interface, or null on any result other than kResultOk; a successful query holds a
// reference, which the Plugin destructor gives back through release.
template <typename Interface> Interface* query (FUnknown* object, const TUID iid)
{
    void* result = nullptr;
    return object->queryInterface (iid, &result) == kResultOk ? static_cast<Interface*> (result) : nullptr;
}

// One parameter's values for a block; every point sits at sample offset 0 whatever offset addPoint
// is given, so a value applies from the block's start.
class ParameterQueue final : public Vst::IParamValueQueue
{
public:
    explicit ParameterQueue (Vst::ParamID idIn) : id (idIn) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        *obj = sameId (iid, Vst::IParamValueQueue_iid) || sameId (iid, FUnknown_iid) ? this : nullptr;
        return *obj != nullptr ? kResultOk : kNoInterface;
    }
    // Reference counting does nothing: the object lives inside a ParameterChanges on the caller's
    // stack and must not be used after that scope ends.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32> (points.size()); }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        // Rejects negative and past-the-end indices with kInvalidArgument instead of reading
        // outside points.
        if (index < 0 || index >= getPointCount())
            return kInvalidArgument;

        sampleOffset = 0;
        value = points[static_cast<size_t> (index)];
        return kResultOk;
    }

    tresult PLUGIN_API addPoint (int32, Vst::ParamValue value, int32& index) override
    {
        index = getPointCount();
        points.push_back (value);
        return kResultOk;
    }

private:
    Vst::ParamID id;
    std::vector<Vst::ParamValue> points;
};

// Puts each ParameterChange in a queue of its own, so two changes to the same id give two queues
// with one point each, not one queue with two points.
class ParameterChanges final : public Vst::IParameterChanges
{
public:
    explicit ParameterChanges (const std::vector<ParameterChange>& changes)
    {
        for (const auto& change : changes)
        {
            int32 index = 0;
            // The returned queue pointer is used before the next emplace_back, because growing
            // queues moves its elements and would leave an earlier pointer dangling.
            addParameterData (change.id, index)->addPoint (0, change.value, index);
        }
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        *obj = sameId (iid, Vst::IParameterChanges_iid) || sameId (iid, FUnknown_iid) ? this : nullptr;
        return *obj != nullptr ? kResultOk : kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    int32 PLUGIN_API getParameterCount() override { return static_cast<int32> (queues.size()); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        // Out-of-range indices give null, so a caller asking past getParameterCount gets no queue.
        return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t> (index)] : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        index = getParameterCount();
        queues.emplace_back (id);
        return &queues.back();
    }

private:
    std::vector<ParameterQueue> queues;
};

// Walks the controller's parameters in index order and returns the first one that matches accepts,
// skipping any whose info cannot be read; when none matches it throws, naming title.
Vst::ParameterInfo findParameter (Vst::IEditController& controller,
                                  bool (*matches) (const Vst::ParameterInfo&, const std::string&),
                                  const std::string& title)
{
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};

        if (controller.getParameterInfo (i, info) == kResultOk && matches (info, title))
            return info;
    }

    throw std::runtime_error ("no parameter " + title);
}

// Keeps the low byte of each UTF-16 unit up to the first zero or 128 units, so titles outside
// ASCII come out altered and will not equal an ASCII title.
std::string ascii (const Vst::String128 text)
{
    std::string result;

    for (int i = 0; i < 128 && text[i] != 0; ++i)
        result += static_cast<char> (text[i]);

    return result;
}
} // namespace

IPluginFactory* factory()
{
    // A function-local static, so the lambda runs on the first call only; if it throws, the static
    // stays uninitialised and the next call tries the load again.
    static IPluginFactory* const instance = []() -> IPluginFactory*
    {
        auto* module = dlopen (VELTO_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);

        if (module == nullptr)
            throw std::runtime_error (dlerror());

        auto entry = reinterpret_cast<ModuleEntryFunction> (dlsym (module, "ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactoryFunction> (dlsym (module, "GetPluginFactory"));

        // ModuleEntry must succeed before GetPluginFactory is called; the module handle is never
        // closed, so the factory pointer stays valid for the whole process.
        if (entry == nullptr || getFactory == nullptr || !entry (module))
            throw std::runtime_error ("not a VST3 module");

        return getFactory();
    }();

    return instance;
}

// Reads 32 hex characters as 16 byte pairs, e.g. "AB" gives 0xAB; shorter text or non-hex
// characters make substr or stoi throw.
std::array<char, 16> idFromHex (const std::string& text)
{
    std::array<char, 16> id{};

    for (size_t i = 0; i < 16; ++i)
        id[i] = static_cast<char> (std::stoi (text.substr (2 * i, 2), nullptr, 16));

    return id;
}

Plugin::Plugin()
{
    void* object = nullptr;
    const auto componentId = idFromHex (kComponentId);
    const auto controllerId = idFromHex (kControllerId);

    // object is reused for both instances, so component is stored before the second createInstance
    // overwrites it.
    if (factory()->createInstance (componentId.data(), Vst::IComponent_iid, &object) != kResultOk)
        throw std::runtime_error ("no component");

    component = static_cast<Vst::IComponent*> (object);

    if (factory()->createInstance (controllerId.data(), Vst::IEditController_iid, &object) != kResultOk)
        throw std::runtime_error ("no controller");

    controller = static_cast<Vst::IEditController*> (object);
    // Both sides are initialised with no host context before they are queried and connected.
    component->initialize (nullptr);
    controller->initialize (nullptr);

    processor = query<Vst::IAudioProcessor> (component, Vst::IAudioProcessor_iid);
    componentConnection = query<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
    controllerConnection = query<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);

    if (processor == nullptr || componentConnection == nullptr || controllerConnection == nullptr)
        throw std::runtime_error ("missing interfaces");

    // Connects in both directions so each side can send messages to the other.
    componentConnection->connect (controllerConnection);
    controllerConnection->connect (componentConnection);
}

Plugin::~Plugin()
{
    // Processing and activation are switched off only if start ran, in the reverse of the order
    // start used, before the connections are taken down.
    if (active)
    {
        processor->setProcessing (false);
        component->setActive (false);
    }

    componentConnection->disconnect (controllerConnection);
    controllerConnection->disconnect (componentConnection);
    componentConnection->release();
    controllerConnection->release();
    processor->release();
    // Each object is terminated before its final release.
    controller->terminate();
    component->terminate();
    controller->release();
    component->release();
}

void Plugin::start (double sampleRate, int maxSamplesPerBlock)
{
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

    // Fixes realtime processing on 32-bit floats; process is later called with numSamples set from
    // the input, which should not exceed maxSamplesPerBlock.
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxSamplesPerBlock, sampleRate};
    processor->setupProcessing (setup);
    component->setActive (true);
    processor->setProcessing (true);
    active = true;
}

Stereo Plugin::process (const Stereo& input, const std::vector<ParameterChange>& changes, tresult* result)
{
    // Copies the input because channelBuffers32 takes non-const pointers, so the caller's buffers
    // stay untouched even if the plug-in writes to its input.
    auto in = input;
    Stereo out{std::vector<float> (input[0].size()), std::vector<float> (input[1].size())};
    float* inChannels[2]{in[0].data(), in[1].data()};
    float* outChannels[2]{out[0].data(), out[1].data()};

    Vst::AudioBusBuffers inBus, outBus;
    inBus.numChannels = outBus.numChannels = 2;
    inBus.channelBuffers32 = inChannels;
    outBus.channelBuffers32 = outChannels;

    ParameterChanges parameterChanges (changes);
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    // The block length comes from the left channel; both channels must be at least that long.
    data.numSamples = static_cast<int32> (input[0].size());
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &parameterChanges;

    tresult returned = kInternalError;
    {
        // Counts heap allocations only across the process call itself, not the buffer and
        // parameter setup around it.
        ScopedAllocationCounter counter;
        returned = processor->process (data);
        lastProcessAllocations = counter.count();
    }

    if (result != nullptr)
        *result = returned;

    return out;
}

void Plugin::flushParameters (const std::vector<ParameterChange>& changes)
{
    // A default ProcessData has zero samples and no buses, so only the parameter changes reach the
    // plug-in.
    ParameterChanges parameterChanges (changes);
    Vst::ProcessData data;
    data.inputParameterChanges = &parameterChanges;
    processor->process (data);
}

Vst::ParamID Plugin::parameterId (const std::string& title) const
{
    return findParameter (
               *controller,
               [] (const Vst::ParameterInfo& info, const std::string& wanted) { return ascii (info.title) == wanted; },
               title)
        .id;
}

// Picks the first parameter flagged kIsBypass; the title "bypass" only names it in the error.
Vst::ParamID Plugin::bypassId() const
{
    return findParameter (
               *controller,
               [] (const Vst::ParameterInfo& info, const std::string&)
               { return (info.flags & Vst::ParameterInfo::kIsBypass) != 0; },
               "bypass")
        .id;
}

// Returns whatever bytes getState wrote into the memory stream.
std::string Plugin::state()
{
    MemoryStream out;
    component->getState (&out);
    return out.data;
}

// Hands the blob to setState through a MemoryStream and returns its result, so tests can see how
// the plug-in answers malformed states.
tresult Plugin::restore (const std::string& blob)
{
    MemoryStream in (blob);
    return component->setState (&in);
}

// The length goes out as four little-endian bytes: for a 4-character xml the blob is "VC2!", 04 00
// 00 00, the text and a zero, 13 bytes in all.
std::string stateBlob (const std::string& xml)
{
    std::string blob = "VC2!";
    const auto length = static_cast<uint32> (xml.size());

    for (int shift = 0; shift < 32; shift += 8)
        blob += static_cast<char> ((length >> shift) & 0xFF);

    return blob + xml + '\0';
}

// claimedSize is written independently of tree.size(), as eight little-endian bytes: 258 gives 02
// 01 00 00 00 00 00 00.
std::string withWrapperTrailer (const std::string& state, const std::string& tree, uint64 claimedSize)
{
    std::string sizeBytes;

    for (int shift = 0; shift < 64; shift += 8)
        sizeBytes += static_cast<char> ((claimedSize >> shift) & 0xFF);

    return state + std::string (8, '\0') + tree + sizeBytes + "JUCEPrivateData";
}

Stereo sine (int numSamples, double hz, float amplitude, double sampleRate, int offset)
{
    Stereo audio{std::vector<float> (static_cast<size_t> (numSamples)),
                 std::vector<float> (static_cast<size_t> (numSamples))};

    for (int i = 0; i < numSamples; ++i)
    {
        // offset continues the phase across calls, so sine(n, ..., 0) followed by sine(n, ..., n)
        // joins without a jump; the right channel leads by 0.5 radians.
        const auto phase = 2.0 * M_PI * hz * (offset + i) / sampleRate;
        audio[0][static_cast<size_t> (i)] = amplitude * static_cast<float> (std::sin (phase));
        audio[1][static_cast<size_t> (i)] = amplitude * static_cast<float> (std::sin (phase + 0.5));
    }

    return audio;
}

Stereo silence (int numSamples)
{
    return {std::vector<float> (static_cast<size_t> (numSamples)),
            std::vector<float> (static_cast<size_t> (numSamples))};
}

Stereo concatenate (const std::vector<Stereo>& parts)
{
    Stereo whole;

    // Appends each part's channels in order; parts may differ in length.
    for (const auto& part : parts)
        for (size_t c = 0; c < 2; ++c)
            whole[c].insert (whole[c].end(), part[c].begin(), part[c].end());

    return whole;
}

float peak (const Stereo& audio, size_t from, size_t to)
{
    float result = 0.0f;

    // Indices past a channel's end are clipped, so the default to of SIZE_MAX covers every sample;
    // an empty range gives 0.
    for (const auto& channel : audio)
        for (size_t i = from; i < std::min (to, channel.size()); ++i)
            result = std::max (result, std::abs (channel[i]));

    return result;
}

float largestStep (const Stereo& audio, size_t from, size_t to)
{
    float result = 0.0f;

    for (const auto& channel : audio)
        for (size_t i = std::max<size_t> (from, 1); i < std::min (to, channel.size()); ++i)
            result = std::max (result, std::abs (channel[i] - channel[i - 1]));

    return result;
}

double rms (const Stereo& audio, size_t from, size_t to)
{
    double sum = 0.0;
    size_t count = 0;

    for (const auto& channel : audio)
    {
        // count grows once per sample in each channel, so the mean runs over both channels
        // together: samples 1 and 0 on each channel give sqrt(2/4), about 0.707.
        for (size_t i = from; i < std::min (to, channel.size()); ++i, ++count)
            sum += static_cast<double> (channel[i]) * channel[i];
    }

    // An empty range returns 0 instead of dividing by zero.
    return count > 0 ? std::sqrt (sum / static_cast<double> (count)) : 0.0;
}
} // namespace rawvst3

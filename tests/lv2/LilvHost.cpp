#include "LilvHost.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

struct LilvHost::Urids
{
    std::map<std::string, LV2_URID> ids;

    LV2_URID map (const char* uri)
    {
        const auto [it, added] = ids.emplace (uri, (LV2_URID)ids.size() + 1);
        return it->second;
    }

    static LV2_URID mapFunction (LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<Urids*> (handle)->map (uri);
    }
};

LilvHost::LilvHost() : worldPtr (lilv_world_new()), urids (std::make_unique<Urids>())
{
    lilv_world_load_all (worldPtr);
}

LilvHost::~LilvHost()
{
    lilv_world_free (worldPtr);
}

const LilvPlugin* LilvHost::find (const std::string& uri) const
{
    LilvNode* node = lilv_new_uri (worldPtr, uri.c_str());
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (worldPtr), node);
    lilv_node_free (node);
    return plugin;
}

namespace
{
// Room for whatever the plug-in reports back on its atom output; the host reads none of it.
constexpr uint32_t kAtomCapacity = 65536;

struct Nodes
{
    explicit Nodes (LilvWorld* world)
        : audio (lilv_new_uri (world, LV2_CORE__AudioPort)), control (lilv_new_uri (world, LV2_CORE__ControlPort)),
          atom (lilv_new_uri (world, LV2_ATOM__AtomPort)), input (lilv_new_uri (world, LV2_CORE__InputPort))
    {
    }

    ~Nodes()
    {
        for (auto* node : {audio, control, atom, input})
            lilv_node_free (node);
    }

    LilvNode *audio, *control, *atom, *input;
};
} // namespace

std::vector<std::vector<float>> LilvHost::process (const LilvPlugin& plugin,
                                                   const std::vector<std::vector<float>>& input, double sampleRate,
                                                   int blockSize)
{
    LV2_URID_Map map{urids.get(), &Urids::mapFunction};
    const auto intType = urids->map (LV2_ATOM__Int);
    const int32_t blockLength = blockSize;
    const float rate = (float)sampleRate;
    const LV2_Options_Option options[]{
        {LV2_OPTIONS_INSTANCE, 0, urids->map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &blockLength},
        {LV2_OPTIONS_INSTANCE, 0, urids->map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength},
        {LV2_OPTIONS_INSTANCE, 0, urids->map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType,
         &blockLength},
        {LV2_OPTIONS_INSTANCE, 0, urids->map (LV2_PARAMETERS__sampleRate), sizeof (float), urids->map (LV2_ATOM__Float),
         &rate},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    const LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options)};
    const LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    const LV2_Feature* features[]{&mapFeature, &optionsFeature, &boundedFeature, nullptr};

    LilvInstance* instance = lilv_plugin_instantiate (&plugin, sampleRate, features);

    if (instance == nullptr)
        return {};

    const auto length = input.empty() ? size_t{0} : input[0].size();
    std::vector<std::vector<float>> output (input.size(), std::vector<float> (length));
    std::vector<std::vector<float>> audioIn (input.size(), std::vector<float> ((size_t)blockSize));
    std::vector<std::vector<float>> audioOut (input.size(), std::vector<float> ((size_t)blockSize));
    const Nodes nodes (world());
    const auto numPorts = lilv_plugin_get_num_ports (&plugin);
    std::vector<float> controls (numPorts);
    std::vector<uint64_t> atomIn (kAtomCapacity / sizeof (uint64_t)), atomOut (kAtomCapacity / sizeof (uint64_t));
    auto* eventsIn = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
    auto* eventsOut = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
    std::vector<float> defaults (numPorts);
    lilv_plugin_get_port_ranges_float (&plugin, nullptr, nullptr, defaults.data());
    size_t audioInputs = 0, audioOutputs = 0;

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (&plugin, index);
        const bool isInput = lilv_port_is_a (&plugin, port, nodes.input);

        if (lilv_port_is_a (&plugin, port, nodes.audio))
        {
            auto& buffers = isInput ? audioIn : audioOut;
            auto& next = isInput ? audioInputs : audioOutputs;
            lilv_instance_connect_port (instance, index, next < buffers.size() ? buffers[next].data() : nullptr);
            ++next;
        }
        else if (lilv_port_is_a (&plugin, port, nodes.atom))
        {
            lilv_instance_connect_port (instance, index, isInput ? (void*)eventsIn : (void*)eventsOut);
        }
        else
        {
            controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            lilv_instance_connect_port (instance, index, &controls[index]);
        }
    }

    const auto sequenceType = urids->map (LV2_ATOM__Sequence);
    const auto chunkType = urids->map (LV2_ATOM__Chunk);
    lilv_instance_activate (instance);

    for (size_t start = 0; start < length; start += (size_t)blockSize)
    {
        const auto count = std::min ((size_t)blockSize, length - start);

        for (size_t c = 0; c < input.size(); ++c)
            std::copy_n (input[c].begin() + (ptrdiff_t)start, count, audioIn[c].begin());

        eventsIn->atom = {sizeof (LV2_Atom_Sequence_Body), sequenceType};
        eventsIn->body = {0, 0};
        eventsOut->atom = {kAtomCapacity - (uint32_t)sizeof (LV2_Atom), chunkType};
        lilv_instance_run (instance, (uint32_t)count);

        for (size_t c = 0; c < input.size(); ++c)
            std::copy_n (audioOut[c].begin(), count, output[c].begin() + (ptrdiff_t)start);
    }

    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    return output;
}

/*
 * Implements a minimal lilv host. A shared URID map hands out ids starting at 1. Instances have
 * every port connected in the constructor and are then driven by feed, run and collect in that
 * order, once per block. State goes through the plug-in's state interface with single-key handles
 * built on the stack. process and stateAfterPreset each build a fresh instance and drop it before
 * returning.
 */
#include "LilvHost.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

struct LilvHost::Urids
{
    std::map<std::string, LV2_URID> ids;
    // The handle is this heap object, held by the host's unique_ptr, so the map given to plug-ins
    // stays valid as long as the host.
    LV2_URID_Map feature{this, &Urids::mapFunction};

    LV2_URID map (const char* uri)
    {
        // The id is computed before insertion, so the first URI gets 1, the second 2, and so on; a
        // URI seen again keeps its first id because emplace leaves the existing entry. Id 0 is
        // never handed out.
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
    // The temporary node is only needed for the lookup. The plugin found belongs to the world, and
    // the result is null when no plug-in has this URI.
    LilvNode* node = lilv_new_uri (worldPtr, uri.c_str());
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (worldPtr), node);
    lilv_node_free (node);
    return plugin;
}

LV2_URID_Map* LilvHost::map() const
{
    return &urids->feature;
}

LV2_URID LilvHost::urid (const char* uri) const
{
    return urids->map (uri);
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

std::unique_ptr<LilvHost::Instance> LilvHost::instantiate (const LilvPlugin& plugin, double sampleRate,
                                                           int32_t maxBlockLength, uint32_t bufferLength)
{
    const auto intType = urid (LV2_ATOM__Int);
    const float rate = (float)sampleRate;
    // The minimum, maximum and nominal block lengths all report maxBlockLength, so the plug-in is
    // told that blocks are fixed at that size. The all-zero entry ends the list.
    const LV2_Options_Option options[]{
        {LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &maxBlockLength},
        {LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlockLength},
        {LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &maxBlockLength},
        {LV2_OPTIONS_INSTANCE, 0, urid (LV2_PARAMETERS__sampleRate), sizeof (float), urid (LV2_ATOM__Float), &rate},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    const LV2_Feature mapFeature{LV2_URID__map, map()};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options)};
    const LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    // Null-terminated, as lilv expects. The bounded-block-length feature carries no data; listing
    // it is all that matters.
    const LV2_Feature* features[]{&mapFeature, &optionsFeature, &boundedFeature, nullptr};

    LilvInstance* instance = lilv_plugin_instantiate (&plugin, sampleRate, features);

    if (instance == nullptr)
        return {};

    return std::unique_ptr<Instance> (new Instance (*this, plugin, instance, bufferLength));
}

// Each atom buffer is 65536 / 8 = 8192 uint64_t elements, which gives 8-byte alignment for the
// atom headers written in feed.
LilvHost::Instance::Instance (LilvHost& h, const LilvPlugin& p, LilvInstance* i, uint32_t bufferLength)
    : host (h), plugin (p), instance (i), atomIn (kAtomCapacity / sizeof (uint64_t)),
      atomOut (kAtomCapacity / sizeof (uint64_t))
{
    // Null when the plug-in offers no state interface.
    state = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));

    const Nodes nodes (host.world());
    const auto numPorts = lilv_plugin_get_num_ports (&plugin);
    // Sized once, before any port is connected, so the pointers handed out below are never moved
    // by a later resize.
    controls.resize (numPorts);
    std::vector<float> defaults (numPorts);
    // Ports without a default come back as NaN, which the control branch turns into 0.
    lilv_plugin_get_port_ranges_float (&plugin, nullptr, nullptr, defaults.data());

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (&plugin, index);
        const bool isInput = lilv_port_is_a (&plugin, port, nodes.input);

        if (lilv_port_is_a (&plugin, port, nodes.audio))
        {
            auto& buffers = isInput ? audioIn : audioOut;
            // Audio buffers fill in port-index order, so audioIn[0] belongs to the first audio
            // input port. Growing the outer vector moves the inner vectors without moving their
            // sample storage, so pointers connected earlier stay valid.
            buffers.emplace_back (bufferLength);
            lilv_instance_connect_port (instance, index, buffers.back().data());
        }
        else if (lilv_port_is_a (&plugin, port, nodes.atom))
        {
            // All atom inputs share atomIn, and all atom outputs share atomOut.
            lilv_instance_connect_port (instance, index, isInput ? atomIn.data() : atomOut.data());
        }
        else
        {
            // Any port that is neither audio nor atom is treated as a float control and left at
            // its default.
            controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            lilv_instance_connect_port (instance, index, &controls[index]);
        }
    }

    // Activation waits until every port has a buffer.
    lilv_instance_activate (instance);
}

LilvHost::Instance::~Instance()
{
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
}

void LilvHost::Instance::disconnect (const std::string& symbol)
{
    LilvNode* node = lilv_new_string (host.world(), symbol.c_str());
    const auto* port = lilv_plugin_get_port_by_symbol (&plugin, node);
    lilv_node_free (node);

    // An unknown symbol is ignored. A known one is connected to null, as if the host had never
    // connected it.
    if (port != nullptr)
        lilv_instance_connect_port (instance, lilv_port_get_index (&plugin, port), nullptr);
}

void LilvHost::Instance::feed (const Planar& input, size_t start, uint32_t count)
{
    // Copies only as many channels as both sides have. The input must hold start + count samples,
    // and count must not exceed the buffers' length.
    for (size_t c = 0; c < std::min (input.size(), audioIn.size()); ++c)
        std::copy_n (input[c].begin() + (ptrdiff_t)start, count, audioIn[c].begin());

    auto* eventsIn = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
    auto* eventsOut = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
    // An empty sequence: its size covers only the body header, with no events after it.
    eventsIn->atom = {sizeof (LV2_Atom_Sequence_Body), host.urid (LV2_ATOM__Sequence)};
    eventsIn->body = {0, 0};
    // Reset before every run because the plug-in overwrites it; the size tells the plug-in how
    // much room it has, 65536 minus the 8-byte atom header.
    eventsOut->atom = {kAtomCapacity - (uint32_t)sizeof (LV2_Atom), host.urid (LV2_ATOM__Chunk)};
}

void LilvHost::Instance::run (uint32_t count)
{
    lilv_instance_run (instance, count);
}

void LilvHost::Instance::collect (Planar& output, size_t start, uint32_t count) const
{
    for (size_t c = 0; c < std::min (output.size(), audioOut.size()); ++c)
        std::copy_n (audioOut[c].begin(), count, output[c].begin() + (ptrdiff_t)start);
}

namespace
{
struct StoredValue
{
    LV2_URID key, type;
    const void* value;
    size_t size;
};

const void* retrieveValue (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    // The handle holds one key. Any other key reads as absent, and the matching key returns its
    // value as plain, portable data.
    const auto* stored = static_cast<const StoredValue*> (handle);

    if (key != stored->key)
        return nullptr;

    *size = stored->size;
    *type = stored->type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return stored->value;
}

struct StoredString
{
    LV2_URID key;
    std::string text;
};

LV2_State_Status storeValue (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t, uint32_t)
{
    auto* stored = static_cast<StoredString*> (handle);

    // Keeps only the value under the wanted key, cut at its first NUL inside size, so "abc\0" with
    // size 4 becomes "abc"; other keys are dropped but still reported as stored.
    if (key == stored->key)
        stored->text.assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));

    return LV2_STATE_SUCCESS;
}

constexpr const char* kStateKey = "https://brindle-audio.com/plugins/velto:StateString";
} // namespace

LV2_State_Status LilvHost::Instance::restore (const char* key, LV2_URID type, const void* value, size_t size)
{
    const StoredValue stored{host.urid (key), type, value, size};
    // The handle points at a stack object, so it is only valid for the duration of this call.
    return state->restore (lilv_instance_get_handle (instance), retrieveValue, (LV2_State_Handle)&stored, 0, nullptr);
}

LV2_State_Status LilvHost::Instance::restoreString (const std::string& text)
{
    // Passes size + 1 so the plug-in receives the terminating NUL along with the text.
    return restore (kStateKey, host.urid (LV2_ATOM__String), text.c_str(), text.size() + 1);
}

std::string LilvHost::Instance::savedString()
{
    StoredString stored{host.urid (kStateKey), {}};
    // Empty when the plug-in saves nothing under kStateKey.
    state->save (lilv_instance_get_handle (instance), storeValue, &stored, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                 nullptr);
    return stored.text;
}

void LilvHost::Instance::apply (const LilvState& preset)
{
    lilv_state_restore (&preset, instance, nullptr, nullptr, 0, nullptr);
}

Planar LilvHost::process (const LilvPlugin& plugin, const Planar& input, double sampleRate, int blockSize)
{
    auto instance = instantiate (plugin, sampleRate, blockSize, (uint32_t)blockSize);

    if (instance == nullptr)
        return {};

    const auto length = input.empty() ? size_t{0} : input[0].size();
    Planar output (input.size(), std::vector<float> (length));

    // Splits the input into blocks, with a short last block: a length of 1000 and a blockSize of
    // 512 give runs of 512 and 488. The output matches the input's channel count, with every
    // channel as long as channel 0.
    for (size_t start = 0; start < length; start += (size_t)blockSize)
    {
        const auto count = (uint32_t)std::min ((size_t)blockSize, length - start);
        instance->feed (input, start, count);
        instance->run (count);
        instance->collect (output, start, count);
    }

    return output;
}

std::string LilvHost::stateAfterPreset (const LilvPlugin& plugin, const std::string& presetUri, double sampleRate)
{
    LilvNode* preset = lilv_new_uri (worldPtr, presetUri.c_str());
    // The preset's own data must be loaded into the world before lilv can build a state from it.
    lilv_world_load_resource (worldPtr, preset);
    LilvState* state = lilv_state_new_from_world (worldPtr, map(), preset);
    lilv_node_free (preset);

    if (state == nullptr)
        return {};

    std::string text;

    // The instance is destroyed at the end of this block, before the state it applied is freed.
    if (auto instance = instantiate (plugin, sampleRate, 512, 512))
    {
        instance->apply (*state);
        text = instance->savedString();
    }

    lilv_state_free (state);
    return text;
}

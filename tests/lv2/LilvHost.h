#pragma once

#include <lilv/lilv.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using Planar = std::vector<std::vector<float>>;

// A small LV2 host on lilv, the library most Linux LV2 hosts are built on, with no JUCE in it:
// it gives a plug-in what an ordinary host gives (URID mapping, block-length options), feeds its
// atom control input an empty sequence and leaves every control port at its default.
class LilvHost
{
public:
    class Instance;

    // Reads every bundle on LV2_PATH.
    LilvHost();
    ~LilvHost();

    LilvWorld* world() const { return worldPtr; }
    const LilvPlugin* find (const std::string& uri) const;
    LV2_URID_Map* map() const;
    LV2_URID urid (const char* uri) const;

    // A fresh instance told that no block will be longer than maxBlockLength, with every port
    // connected to a buffer of its own holding bufferLength samples. Null when the plug-in refuses.
    std::unique_ptr<Instance> instantiate (const LilvPlugin& plugin, double sampleRate, int32_t maxBlockLength,
                                           uint32_t bufferLength);

    // Runs planar stereo audio through a fresh instance of the plug-in in blocks of blockSize.
    // Empty when the plug-in does not instantiate.
    Planar process (const LilvPlugin& plugin, const Planar& input, double sampleRate, int blockSize);

    // Restores a preset (its URI) into a fresh instance through lilv, as LV2 hosts load presets, and
    // returns the state string the plug-in then saves. Empty when any step fails.
    std::string stateAfterPreset (const LilvPlugin& plugin, const std::string& presetUri, double sampleRate);

private:
    struct Urids;

    LilvWorld* worldPtr;
    std::unique_ptr<Urids> urids;
};

// One instance as a host holds it: its features, port buffers and atom sequences live here, so
// they outlive it. Audio goes in and out through the host's own buffers, as in a real host.
class LilvHost::Instance
{
public:
    ~Instance();

    // The index of the port with this symbol (such as "audio_in_1"); connects it to nothing.
    void disconnect (const std::string& symbol);

    // Copies `count` frames from `start` of each input channel into the host's input buffers and
    // readies the atom sequences; then run() is nothing but the plug-in's own run.
    void feed (const Planar& input, size_t start, uint32_t count);
    void run (uint32_t count);
    void collect (Planar& output, size_t start, uint32_t count) const;

    // Through the state interface, as hosts restore presets and sessions: the plug-in's answer.
    LV2_State_Status restore (const char* key, LV2_URID type, const void* value, size_t size);
    LV2_State_Status restoreString (const std::string& text);
    // The state string the plug-in stores; empty when it stores none.
    std::string savedString();

    // A preset or session through lilv itself (lilv_state_restore), as Ardour, Carla and jalv do it.
    void apply (const LilvState& state);

    LilvInstance* get() const { return instance; }

private:
    friend class LilvHost;
    Instance (LilvHost& host, const LilvPlugin& plugin, LilvInstance* instance, uint32_t bufferLength);

    LilvHost& host;
    const LilvPlugin& plugin;
    LilvInstance* instance;
    const LV2_State_Interface* state = nullptr;
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<float> controls;
    std::vector<uint64_t> atomIn, atomOut;
};

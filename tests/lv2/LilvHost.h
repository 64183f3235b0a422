#pragma once

#include <lilv/lilv.h>

#include <memory>
#include <string>
#include <vector>

// A small LV2 host on lilv, the library most Linux LV2 hosts are built on, with no JUCE in it:
// it gives a plug-in what an ordinary host gives (URID mapping, block-length options), feeds its
// atom control input an empty sequence and leaves every control port at its default.
class LilvHost
{
public:
    // Reads every bundle on LV2_PATH.
    LilvHost();
    ~LilvHost();

    LilvWorld* world() const { return worldPtr; }
    const LilvPlugin* find (const std::string& uri) const;

    // Runs planar stereo audio through a fresh instance of the plug-in in blocks of blockSize.
    // Empty when the plug-in does not instantiate.
    std::vector<std::vector<float>> process (const LilvPlugin& plugin, const std::vector<std::vector<float>>& input,
                                             double sampleRate, int blockSize);

private:
    struct Urids;

    LilvWorld* worldPtr;
    std::unique_ptr<Urids> urids;
};

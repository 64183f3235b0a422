#include "CommandOutput.h"
#include "LilvHost.h"
#include "StateText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>

// The factory library as LV2 hosts see it, without JUCE: lv2info lists the presets, and a preset
// loaded through lilv leaves the plug-in holding that preset's settings.
namespace
{
const std::string kUri = "https://brindle-audio.com/plugins/velto";

struct Expected
{
    const char* name;
    const char* slug;
    float wobble, wear, mix, tape, drive;
};

// A few presets across the groups (the full table is checked through the VST3 files).
constexpr Expected kPresets[]{
    {"Fresh C-60", "fresh-c-60", 25, 30, 100, 0, 0},
    {"Studio Metal", "studio-metal", 4, 8, 100, 2, 10},
    {"Warm Chrome", "warm-chrome", 18, 40, 100, 1, 35},
    {"Third-Generation Dub", "third-generation-dub", 35, 80, 100, 0, 30},
    {"Answering Machine", "answering-machine", 30, 100, 100, 0, 55},
};

void PrintTo (const Expected& preset, std::ostream* os)
{
    *os << preset.name;
}

} // namespace

TEST (Lv2Presets, Lv2infoListsTheFactoryPresets)
{
    const auto info = commandOutput ("lv2info " + kUri);
    ASSERT_NE (info.find ("Presets:"), std::string::npos) << info;

    for (const auto& preset : kPresets)
        EXPECT_NE (info.find (preset.name), std::string::npos) << preset.name;

    // JUCE's own program presets, which only name a program number, are gone.
    EXPECT_EQ (info.find (kUri + ":preset1"), std::string::npos);
}

class Lv2Preset : public testing::TestWithParam<Expected>
{
};

TEST_P (Lv2Preset, LoadedThroughLilvSetsTheParameters)
{
    LilvHost host;
    const auto* plugin = host.find (kUri);
    ASSERT_NE (plugin, nullptr);

    const auto& expected = GetParam();
    const auto text = host.stateAfterPreset (*plugin, kUri + "/presets/" + expected.slug, 48000.0);
    ASSERT_FALSE (text.empty()) << expected.name;

    const auto values = statetext::parameters (text);
    EXPECT_FLOAT_EQ ((float)values.at ("wobble"), expected.wobble) << text;
    EXPECT_FLOAT_EQ ((float)values.at ("wear"), expected.wear) << text;
    EXPECT_FLOAT_EQ ((float)values.at ("mix"), expected.mix) << text;
    EXPECT_FLOAT_EQ ((float)values.at ("tape"), expected.tape) << text;
    EXPECT_FLOAT_EQ ((float)values.at ("drive"), expected.drive) << text;
    EXPECT_NE (statetext::decode (text).find (std::string ("preset=\"") + expected.name + "\""), std::string::npos)
        << text;
}

INSTANTIATE_TEST_SUITE_P (Factory, Lv2Preset, testing::ValuesIn (kPresets),
                          [] (const auto& caseInfo)
                          { return std::regex_replace (std::string (caseInfo.param.slug), std::regex ("-"), "_"); });

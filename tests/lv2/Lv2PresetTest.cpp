#include "LilvHost.h"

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

std::string run (const std::string& command)
{
    std::string text;
    std::unique_ptr<FILE, int (*) (FILE*)> pipe (popen (command.c_str(), "r"), pclose);

    if (pipe == nullptr)
        return text;

    char chunk[4096];

    while (const auto n = fread (chunk, 1, sizeof (chunk), pipe.get()))
        text.append (chunk, n);

    return text;
}

// JUCE's LV2 keeps the state in JUCE's own base64 form: the byte count, a dot, then six bits a
// character, lowest bits first, from the alphabet below.
std::string juceBase64Decode (const std::string& text)
{
    static const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto dot = text.find ('.');

    if (dot == std::string::npos || dot == 0)
        return {};

    std::string out (std::stoul (text.substr (0, dot)), '\0');

    for (size_t i = dot + 1; i < text.size(); ++i)
    {
        const auto value = alphabet.find (text[i]);

        for (size_t bit = 0; bit < 6 && value != std::string::npos; ++bit)
        {
            const auto position = (i - dot - 1) * 6 + bit;

            if ((value >> bit & 1) != 0 && position / 8 < out.size())
                out[position / 8] = (char)(out[position / 8] | (1 << (position % 8)));
        }
    }

    return out;
}

void PrintTo (const Expected& preset, std::ostream* os)
{
    *os << preset.name;
}

float valueIn (const std::string& xml, const std::string& id)
{
    std::smatch match;
    const std::regex pattern ("<PARAM id=\"" + id + "\" value=\"([-0-9.eE]+)\"");
    return std::regex_search (xml, match, pattern) ? std::stof (match[1]) : -1.0f;
}
} // namespace

TEST (Lv2Presets, Lv2infoListsTheFactoryPresets)
{
    const auto info = run ("lv2info " + kUri);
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

    const auto blob = juceBase64Decode (text);
    ASSERT_GT (blob.size(), 9u);
    ASSERT_EQ (blob.substr (0, 4), "VC2!");
    const auto xml = blob.substr (8);

    EXPECT_FLOAT_EQ (valueIn (xml, "wobble"), expected.wobble) << xml;
    EXPECT_FLOAT_EQ (valueIn (xml, "wear"), expected.wear) << xml;
    EXPECT_FLOAT_EQ (valueIn (xml, "mix"), expected.mix) << xml;
    EXPECT_FLOAT_EQ (valueIn (xml, "tape"), expected.tape) << xml;
    EXPECT_FLOAT_EQ (valueIn (xml, "drive"), expected.drive) << xml;
    EXPECT_NE (xml.find (std::string ("preset=\"") + expected.name + "\""), std::string::npos) << xml;
}

INSTANTIATE_TEST_SUITE_P (Factory, Lv2Preset, testing::ValuesIn (kPresets),
                          [] (const auto& caseInfo)
                          { return std::regex_replace (std::string (caseInfo.param.slug), std::regex ("-"), "_"); });

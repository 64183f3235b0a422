#include "LilvHost.h"
#include "StateText.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
const std::string kUri = "https://brindle-audio.com/plugins/velto";
const std::map<std::string, double> kDefaults{
    {"wobble", 25.0}, {"wear", 30.0}, {"mix", 100.0}, {"tape", 0.0}, {"drive", 0.0}};
const std::map<std::string, double> kMoved{
    {"wobble", 60.0}, {"wear", 5.0}, {"mix", 70.0}, {"tape", 2.0}, {"drive", 40.0}};

// The letters of a good state string, after its byte count and dot.
std::string lettersOfAGoodState()
{
    const auto text = statetext::forParameters (kDefaults);
    return text.substr (text.find ('.') + 1);
}

// A fresh instance whose parameters a good state has moved away from their defaults, so that a
// restore which changes anything shows.
class Lv2State : public testing::Test
{
protected:
    void SetUp() override
    {
        plugin = host.find (kUri);
        ASSERT_NE (plugin, nullptr) << "LV2_PATH should name the folder holding the built Velto.lv2";
        instance = host.instantiate (*plugin, 48000.0, 512, 512);
        ASSERT_NE (instance, nullptr);
        ASSERT_EQ (instance->restoreString (statetext::forParameters (kMoved)), LV2_STATE_SUCCESS);
        ASSERT_EQ (statetext::parameters (instance->savedString()), kMoved);
    }

    LilvHost host;
    const LilvPlugin* plugin = nullptr;
    std::unique_ptr<LilvHost::Instance> instance;
};

struct BadStateString
{
    const char* name;
    std::string text;
};

// Each would make JUCE's own decoding ask for that many bytes, or decode to something else than
// what was saved.
const BadStateString kBadStateStrings[]{
    {"MinusOne", "-1." + lettersOfAGoodState()},
    {"WrapsRoundToMinusOne", "4294967295." + lettersOfAGoodState()},
    {"MoreThanAnyState", "65537.ABCD"},
    {"FarMoreThanAnyState", "2000000000.ABCD"},
    {"NoByteCount", ".ABCD"},
    {"NoDot", "ABCDEFGH"},
    {"SignedByteCount", "+12.ABCDEFGHIJKLMNOP"},
    {"FewerLettersThanBytes", statetext::forParameters (kDefaults).substr (0, 40)},
    {"LetterOutsideTheAlphabet", statetext::forParameters (kDefaults).replace (20, 1, "*")},
    {"Empty", ""},
};

void PrintTo (const BadStateString& state, std::ostream* os)
{
    *os << state.name;
}

class Lv2BadState : public Lv2State, public testing::WithParamInterface<BadStateString>
{
};

std::string presetFile (const std::string& stateText)
{
    return "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
           "\n"
           "<>\n"
           "\ta pset:Preset ;\n"
           "\tlv2:appliesTo <" +
           kUri +
           "> ;\n"
           "\tstate:state [\n"
           "\t\t<" +
           kUri + ":StateString> \"" + stateText + "\"\n\t] .\n";
}
} // namespace

// A state the plug-in cannot take is refused, with an error the host can report, and changes nothing.
TEST_P (Lv2BadState, IsRefusedThroughTheStateInterface)
{
    EXPECT_NE (instance->restoreString (GetParam().text), LV2_STATE_SUCCESS);
    EXPECT_EQ (statetext::parameters (instance->savedString()), kMoved);
}

// The same state as a preset file a user was sent, loaded the way lilv-based hosts load presets
// and sessions: the host keeps running and the plug-in keeps its settings.
TEST_P (Lv2BadState, LeavesALilvHostRunningAsAPresetFile)
{
    const auto folder = std::filesystem::temp_directory_path() / ("velto-lv2-preset-" + std::to_string (getpid()));
    std::filesystem::create_directories (folder);
    const auto file = folder / "crafted.ttl";
    std::ofstream (file) << presetFile (GetParam().text);

    LilvState* preset = lilv_state_new_from_file (host.world(), host.map(), nullptr, file.c_str());
    std::filesystem::remove_all (folder);
    ASSERT_NE (preset, nullptr);

    instance->apply (*preset);
    lilv_state_free (preset);
    EXPECT_EQ (statetext::parameters (instance->savedString()), kMoved);
}

INSTANTIATE_TEST_SUITE_P (VeltoLv2, Lv2BadState, testing::ValuesIn (kBadStateStrings),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// What the plug-in stored, restored into a fresh instance, is taken whole.
TEST_F (Lv2State, TakesBackWhatItStored)
{
    const auto saved = instance->savedString();
    auto fresh = host.instantiate (*plugin, 48000.0, 512, 512);
    ASSERT_NE (fresh, nullptr);
    EXPECT_EQ (statetext::parameters (fresh->savedString()), kDefaults);

    EXPECT_EQ (fresh->restoreString (saved), LV2_STATE_SUCCESS);
    EXPECT_EQ (statetext::parameters (fresh->savedString()), kMoved);
    EXPECT_EQ (fresh->savedString(), saved);
}

// Applied over moved settings, the factory preset that holds the defaults brings every parameter
// back: a preset sets every parameter, not only those it differs in.
TEST_F (Lv2State, DefaultsPresetRestoresTheDefaults)
{
    LilvNode* presetClass = lilv_new_uri (host.world(), LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related (plugin, presetClass);
    lilv_node_free (presetClass);
    LilvNode* labelProperty = lilv_new_uri (host.world(), "http://www.w3.org/2000/01/rdf-schema#label");
    LilvState* preset = nullptr;

    LILV_FOREACH (nodes, it, presets)
    {
        const auto* presetUri = lilv_nodes_get (presets, it);
        lilv_world_load_resource (host.world(), presetUri);
        LilvNode* label = lilv_world_get (host.world(), presetUri, labelProperty, nullptr);

        if (label != nullptr && std::string (lilv_node_as_string (label)) == "Fresh C-60")
            preset = lilv_state_new_from_world (host.world(), host.map(), presetUri);

        lilv_node_free (label);
    }

    lilv_node_free (labelProperty);
    lilv_nodes_free (presets);
    ASSERT_NE (preset, nullptr);
    instance->apply (*preset);
    lilv_state_free (preset);

    EXPECT_EQ (statetext::parameters (instance->savedString()), kDefaults);
}

// A program preset naming a program the plug-in does not have is refused and changes nothing.
TEST_F (Lv2State, ProgramPresetOutsideTheProgramsIsRefused)
{
    // One program per factory preset, numbered from 0.
    LilvNode* presetClass = lilv_new_uri (host.world(), LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related (plugin, presetClass);
    const auto numPrograms = (int32_t)lilv_nodes_size (presets);
    lilv_nodes_free (presets);
    lilv_node_free (presetClass);
    ASSERT_GT (numPrograms, 0);

    for (const int32_t program : {numPrograms, -1, 1 << 30})
    {
        SCOPED_TRACE (program);
        EXPECT_NE (
            instance->restore ((kUri + ":Program").c_str(), host.urid (LV2_ATOM__Int), &program, sizeof (program)),
            LV2_STATE_SUCCESS);
        EXPECT_EQ (statetext::parameters (instance->savedString()), kMoved);
    }
}

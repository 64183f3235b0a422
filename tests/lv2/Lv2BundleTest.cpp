/*
 * Checks the built bundle as hosts see it, through lv2ls and lv2info output and through lilv
 * queries on its Turtle data. The fixture makes sure the plug-in is found and loads its data
 * files. It also keeps every node it creates in a deque, freed when the test ends, so helpers can
 * return raw pointers freely.
 */
#include "CommandOutput.h"
#include "LilvHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <regex>
#include <string>

namespace
{
const std::string kUri = "https://brindle-audio.com/plugins/velto";

size_t count (const std::string& text, const std::regex& pattern)
{
    // Counts non-overlapping matches of the pattern across the whole text.
    return (size_t)std::distance (std::sregex_iterator (text.begin(), text.end(), pattern), std::sregex_iterator());
}

// A node's value as lilv reads it from the bundle's Turtle files.
struct Node
{
    // Owns one node and frees it once. Copying is deleted so no node is freed twice.
    explicit Node (LilvNode* n) : node (n) {}
    ~Node() { lilv_node_free (node); }
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;

    LilvNode* node;
};

class Lv2Bundle : public testing::Test
{
protected:
    // lilv reads a plug-in's own Turtle files (beyond the manifest) only when asked to.
    void SetUp() override
    {
        // A fatal failure here means gtest skips the test body.
        ASSERT_NE (host.find (kUri), nullptr) << "LV2_PATH should name the folder holding the built Velto.lv2";
        lilv_world_load_resource (host.world(), uri (kUri));
    }

    LilvNode* uri (const std::string& text)
    {
        // Adding to a deque's end never moves earlier elements, so pointers returned before stay
        // valid until the fixture is destroyed.
        return owned.emplace_back (lilv_new_uri (host.world(), text.c_str())).node;
    }

    const LilvNode* get (const std::string& subject, const char* predicate)
    {
        // Returns the first object found for the subject and predicate, or null.
        return owned.emplace_back (lilv_world_get (host.world(), uri (subject), uri (predicate), nullptr)).node;
    }

    LilvHost host;
    std::deque<Node> owned;
};
} // namespace

TEST_F (Lv2Bundle, Lv2lsListsThePluginByItsUri)
{
    // Exact equality, so this plug-in must be the only one on LV2_PATH.
    EXPECT_EQ (commandOutput ("lv2ls"), kUri + "\n");
}

TEST_F (Lv2Bundle, Lv2infoReportsNameMakerAndStereoAudioPorts)
{
    const auto info = commandOutput ("lv2info " + kUri);

    // The newlines on both sides make the name match as a whole value, not a prefix.
    EXPECT_TRUE (std::regex_search (info, std::regex ("\\n\\s*Name:\\s+Velto\\n"))) << info;
    EXPECT_TRUE (std::regex_search (info, std::regex ("\\n\\s*Author:\\s+Brindle\\n"))) << info;
    EXPECT_TRUE (std::regex_search (info, std::regex ("Author Homepage:\\s+https://brindle-audio.com\\n"))) << info;
    EXPECT_TRUE (std::regex_search (info, std::regex ("Extension Data:\\s+http://lv2plug.in/ns/ext/state#interface")));

    const std::regex audioIn ("#AudioPort\\n\\s+http://lv2plug.in/ns/lv2core#InputPort");
    const std::regex audioOut ("#AudioPort\\n\\s+http://lv2plug.in/ns/lv2core#OutputPort");
    // Counts audio-port class lines followed by the input or output class, which must give two of
    // each.
    EXPECT_EQ (count (info, audioIn), 2u) << info;
    EXPECT_EQ (count (info, audioOut), 2u) << info;
    EXPECT_EQ (count (info, std::regex ("Symbol:\\s+audio_(in|out)_[12]\\n")), 4u);
}

namespace
{
struct ExpectedParameter
{
    const char* id;
    const char* label;
    float defaultValue, minimum, maximum;
};

// Each id, joined to the plug-in URI with ":", forms the parameter's URI.
constexpr ExpectedParameter kParameters[]{
    {"wobble", "Wobble", 25, 0, 100}, {"wear", "Wear", 30, 0, 100},  {"mix", "Mix", 100, 0, 100},
    {"tape", "Tape Type", 0, 0, 2},   {"drive", "Drive", 0, 0, 100},
};

constexpr const char* kLv2 = "http://lv2plug.in/ns/lv2core#";
constexpr const char* kRdfs = "http://www.w3.org/2000/01/rdf-schema#";
} // namespace

// Hosts find the parameters through patch:writable; their URIs are built from the parameter IDs,
// so sessions that automate them keep working from release to release.
TEST_F (Lv2Bundle, TtlPublishesTheFiveParametersByTheirIds)
{
    LilvNodes* writable =
        lilv_world_find_nodes (host.world(), uri (kUri), uri ("http://lv2plug.in/ns/ext/patch#writable"), nullptr);
    // Exactly five, so an extra writable parameter fails as well as a missing one.
    EXPECT_EQ (lilv_nodes_size (writable), 5u);

    for (const auto& expected : kParameters)
    {
        SCOPED_TRACE (expected.id);
        const auto parameter = kUri + ":" + expected.id;
        EXPECT_TRUE (lilv_nodes_contains (writable, uri (parameter)));

        const auto* label = get (parameter, (std::string (kRdfs) + "label").c_str());
        ASSERT_NE (label, nullptr);
        EXPECT_STREQ (lilv_node_as_string (label), expected.label);

        for (const auto& [property, value] :
             {std::pair{"default", expected.defaultValue}, std::pair{"minimum", expected.minimum},
              std::pair{"maximum", expected.maximum}})
        {
            const auto* node = get (parameter, (std::string (kLv2) + property).c_str());
            ASSERT_NE (node, nullptr) << property;
            // An exact float comparison against the table's values.
            EXPECT_EQ (lilv_node_as_float (node), value) << property;
        }
    }

    lilv_nodes_free (writable);
}

TEST_F (Lv2Bundle, TapeTypeIsAnEnumerationOfTheThreeFormulations)
{
    const auto tape = kUri + ":tape";
    LilvNodes* properties =
        lilv_world_find_nodes (host.world(), uri (tape), uri (std::string (kLv2) + "portProperty"), nullptr);
    EXPECT_TRUE (lilv_nodes_contains (properties, uri (std::string (kLv2) + "enumeration")));
    lilv_nodes_free (properties);

    LilvNodes* points =
        lilv_world_find_nodes (host.world(), uri (tape), uri (std::string (kLv2) + "scalePoint"), nullptr);
    std::map<float, std::string> byValue;

    LILV_FOREACH (nodes, i, points)
    {
        const auto* point = lilv_nodes_get (points, i);
        // Wrapped in Node so it is freed on every iteration, even when an ASSERT below returns
        // early.
        Node label (lilv_world_get (host.world(), point, uri (std::string (kRdfs) + "label"), nullptr));
        Node value (
            lilv_world_get (host.world(), point, uri ("http://www.w3.org/1999/02/22-rdf-syntax-ns#value"), nullptr));
        ASSERT_NE (label.node, nullptr);
        ASSERT_NE (value.node, nullptr);
        // Two points with the same value collapse into one key, which makes the map comparison
        // below fail.
        byValue[lilv_node_as_float (value.node)] = lilv_node_as_string (label.node);
    }

    lilv_nodes_free (points);
    const std::map<float, std::string> expected{{0.0f, "Ferric"}, {1.0f, "Chrome"}, {2.0f, "Metal"}};
    EXPECT_EQ (byValue, expected);
}

/*
 * Holds the factory presets as one compile-time table and gives read-only access to it, as a span
 * for listing in order and by exact name for lookup. Table order is the program order. Both
 * functions return views into the same static array, so an index from the span and a pointer from
 * the lookup name the same entry.
 */
#include "FactoryPresets.h"

#include <array>

namespace veltopresets
{
namespace
{
// These are the tape indices as PresetValues reads them. Each entry's values run wobble, wear,
// mix, tape, drive, in PresetValues' field order. For example, Bus Glue is wobble 5, wear 20, mix
// 50 (half wet), chrome, drive 25. The sixteen entries come in four groups of four: Clean decks,
// Character, Worn tape, Lo-fi.
constexpr int kFerric = 0, kChrome = 1, kMetal = 2;

// Program 0 is a new instance's own settings, so a host that shows program 0 for a fresh
// instance tells the truth. Within a group, from the gentlest to the strongest.
constexpr std::array kPresets{
    FactoryPreset{"Fresh C-60",
                  "Clean decks",
                  "Where a new Velto starts: a fresh ferric C-60 on a healthy deck.",
                  {25.0f, 30.0f, 100.0f, kFerric, 0.0f}},
    FactoryPreset{"Studio Metal",
                  "Clean decks",
                  "A well-aligned studio deck on metal tape: the widest top end, the least hiss.",
                  {4.0f, 8.0f, 100.0f, kMetal, 10.0f}},
    FactoryPreset{"Chrome Reference",
                  "Clean decks",
                  "A good three-head deck on chrome: clean, with a soft glue in the low mids.",
                  {8.0f, 15.0f, 100.0f, kChrome, 15.0f}},
    FactoryPreset{"Bus Glue",
                  "Clean decks",
                  "Half-wet chrome for a mix bus: a touch of saturation, transients kept.",
                  {5.0f, 20.0f, 50.0f, kChrome, 25.0f}},

    FactoryPreset{"Warm Chrome",
                  "Character",
                  "A chrome cassette with some life in it: warm and slightly rounded.",
                  {18.0f, 40.0f, 100.0f, kChrome, 35.0f}},
    FactoryPreset{"Hot Ferric",
                  "Character",
                  "Ferric tape recorded into the red: thick lows, rounded peaks.",
                  {15.0f, 30.0f, 100.0f, kFerric, 60.0f}},
    FactoryPreset{"Metal Push",
                  "Character",
                  "Metal tape driven hard: dense, bright saturation for drums.",
                  {10.0f, 15.0f, 100.0f, kMetal, 80.0f}},
    FactoryPreset{"Parallel Grit",
                  "Character",
                  "Driven ferric under the dry signal: body and bite without the smear.",
                  {12.0f, 45.0f, 35.0f, kFerric, 70.0f}},

    FactoryPreset{"Pocket Player",
                  "Worn tape",
                  "A worn pocket player on ferric tape: wavering, dull and hissy.",
                  {55.0f, 65.0f, 100.0f, kFerric, 20.0f}},
    FactoryPreset{"Glovebox Tape",
                  "Worn tape",
                  "A chrome tape that spent a summer in the car: stretched and softened.",
                  {45.0f, 55.0f, 100.0f, kChrome, 15.0f}},
    FactoryPreset{"Third-Generation Dub",
                  "Worn tape",
                  "A copy of a copy of a copy: the top end gone, the hiss built up.",
                  {35.0f, 80.0f, 100.0f, kFerric, 30.0f}},
    FactoryPreset{"Attic Box",
                  "Worn tape",
                  "A tape from a box in the attic: heavy wear, faded highs, plenty of hiss.",
                  {40.0f, 92.0f, 100.0f, kFerric, 10.0f}},

    FactoryPreset{"Faded Postcard",
                  "Lo-fi",
                  "Wear and wow half-wet: a dreamy, distant copy beside the original.",
                  {60.0f, 70.0f, 60.0f, kFerric, 15.0f}},
    FactoryPreset{"Dusty Beat",
                  "Lo-fi",
                  "Drums through a tired ferric tape: crunchy, dark and squashed.",
                  {20.0f, 75.0f, 100.0f, kFerric, 70.0f}},
    FactoryPreset{"Wobbly Loop",
                  "Lo-fi",
                  "A stretched loop tape: deep, seasick wow for pads and keys.",
                  {85.0f, 45.0f, 100.0f, kFerric, 25.0f}},
    FactoryPreset{"Answering Machine",
                  "Lo-fi",
                  "Narrow, hissy and crushed, like a message left on an old machine.",
                  {30.0f, 100.0f, 100.0f, kFerric, 55.0f}},
};
} // namespace

std::span<const FactoryPreset> factoryPresets()
{
    // The span views the static array, so it stays valid for the whole run of the program.
    return kPresets;
}

// Returns a pointer into the same static table, never a copy.
const FactoryPreset* findFactoryPreset (std::string_view name)
{
    // The comparison is case-sensitive and exact; every name in the table is distinct, so the
    // first match is the only one.
    for (const auto& preset : kPresets)
        if (name == preset.name)
            return &preset;

    // An unknown name, or one that differs only in case or spacing, finds nothing.
    return nullptr;
}
} // namespace veltopresets

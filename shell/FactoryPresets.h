#pragma once

#include "ParameterTable.h"

#include <span>
#include <string_view>

// The factory library: named settings of the five parameters, in the order hosts list them as
// programs. The build writes the VST3 and LV2 preset files from this one table.
namespace veltopresets
{
// In the parameters' own units: percentages, and the tape index 0 Ferric, 1 Chrome, 2 Metal.
// Unset values are the parameters' defaults.
struct PresetValues
{
    float wobble = veltoparam::wobble.defaultValue;
    float wear = veltoparam::wear.defaultValue;
    float mix = veltoparam::mix.defaultValue;
    int tape = (int)veltoparam::tape.defaultValue;
    float drive = veltoparam::drive.defaultValue;
};

struct FactoryPreset
{
    const char* name;
    const char* group;
    const char* description;
    PresetValues values;
};

std::span<const FactoryPreset> factoryPresets();

// The table's entry of that exact name, or null.
const FactoryPreset* findFactoryPreset (std::string_view name);
} // namespace veltopresets

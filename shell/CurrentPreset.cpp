/*
 * Tracks which preset is current and whether the settings have moved away from it. load and
 * loadFactory push values to the parameters and record what they became. restore adopts a saved
 * mark and measures it against values that were already restored. isChanged compares the live
 * parameter values with the recorded ones. The name, the recorded values and the restored flag are
 * shared under the lock, while the factory index is atomic.
 */
#include "CurrentPreset.h"

CurrentPreset::CurrentPreset (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

std::array<float, 5> CurrentPreset::rawValues() const
{
    std::array<float, 5> values{};

    // Slot i follows the order of veltoparam::all; a parameter that is not found leaves its slot
    // at 0.
    for (size_t i = 0; i < veltoparam::all.size(); ++i)
        if (auto* raw = apvts.getRawParameterValue (veltoparam::all[i].id))
            values[i] = raw->load();

    return values;
}

veltopresets::PresetValues CurrentPreset::currentValues() const
{
    const auto raw = rawValues();
    // The tape choice is held as a float and rounded back to its index here.
    return {raw[0], raw[1], raw[2], juce::roundToInt (raw[3]), raw[4]};
}

void CurrentPreset::load (const juce::String& name, const veltopresets::PresetValues& values)
{
    const std::array<float, 5> targets{values.wobble, values.wear, values.mix, (float)values.tape, values.drive};

    for (size_t i = 0; i < veltoparam::all.size(); ++i)
    {
        if (auto* parameter = apvts.getParameter (veltoparam::all[i].id))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (targets[i]));
            parameter->endChangeGesture();
        }
    }

    {
        const juce::ScopedLock scope (lock);
        presetName = name;
        // What the parameters hold after the load, on their grid: the yardstick for "changed".
        loadedValues = rawValues();
        changedWhenRestored = false;
    }

}

void CurrentPreset::loadFactory (int index)
{
    const auto presets = veltopresets::factoryPresets();

    // An index outside the table is ignored, so the name, the recorded values and the program
    // index stay as they were.
    if (index < 0 || index >= (int)presets.size())
        return;

    lastFactoryIndex = index;
    load (presets[(size_t)index].name, presets[(size_t)index].values);
}

void CurrentPreset::restore (const veltostate::PresetMark& mark)
{
    {
        const juce::ScopedLock scope (lock);
        presetName = mark.name;
        loadedValues = rawValues();
        changedWhenRestored = mark.changed;
    }

    // Only a name found in the factory table moves the program index; with no match, the previous
    // index stays.
    for (size_t i = 0; i < veltopresets::factoryPresets().size(); ++i)
        if (mark.name == veltopresets::factoryPresets()[i].name)
            lastFactoryIndex = (int)i;

}

void CurrentPreset::rename (const juce::String& newName)
{
    {
        const juce::ScopedLock scope (lock);
        presetName = newName;
    }

}

juce::String CurrentPreset::name() const
{
    const juce::ScopedLock scope (lock);
    return presetName;
}

bool CurrentPreset::isChanged() const
{
    const auto now = rawValues();
    const juce::ScopedLock scope (lock);

    // With no preset name there is nothing to have changed from, whatever the parameters hold.
    if (presetName.isEmpty())
        return false;

    return changedWhenRestored || now != loadedValues;
}

veltostate::PresetMark CurrentPreset::mark() const
{
    return {name(), isChanged()};
}

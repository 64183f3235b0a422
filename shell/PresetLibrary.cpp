/*
 * Joins the factory preset table and the user's preset folder into one list, and carries out the
 * preset display's actions through the processor's CurrentPreset. A factory entry loads through
 * the host program call. A user file is parsed, its values are laid over the parameter defaults,
 * and the result is handed over as a whole preset. Saving writes the processor's current parameter
 * tree with a preset mark, while renaming rewrites only the mark inside the existing file. Whether
 * the current preset is the user's is worked out again on each call, and Save, Rename and Delete
 * check it first.
 */
#include "PresetLibrary.h"

#include "ParameterTable.h"
#include "PluginProcessor.h"
#include "PresetMark.h"
#include "SavedState.h"

PresetLibrary::PresetLibrary (VeltoProcessor& owner, juce::File location)
    : processor (owner), userFolder (std::move (location))
{
}

std::vector<PresetLibrary::Entry> PresetLibrary::entries() const
{
    std::vector<Entry> list;
    const auto factory = veltopresets::factoryPresets();
    const auto current = currentName();
    const auto user = currentIsUserPreset();

    // A factory row is current only when the current preset is not a user file and its name
    // matches, so a user file and a factory preset never both show as current.
    for (size_t i = 0; i < factory.size(); ++i)
        list.push_back ({factory[i].name, factory[i].group, (int)i, {}, true, !user && current == factory[i].name});

    for (const auto& entry : userFolder.list())
        list.push_back ({entry.name, {}, -1, entry.file, entry.readable, user && current == entry.name});

    return list;
}

bool PresetLibrary::load (const Entry& entry)
{
    if (entry.factoryIndex >= 0)
    {
        processor.setCurrentProgram (entry.factoryIndex);
        return true;
    }

    // A null result means the file no longer reads, and nothing changes then.
    const auto xml = userFolder.read (entry.file);

    if (xml == nullptr)
        return false;

    // A preset is a whole sound: what its file does not name comes from the defaults.
    std::vector<veltostate::StateValue> values;

    // Each ranged parameter starts at its default in plain units. takeValuesFrom then overwrites
    // only the ones the file names with a finite number, snapped onto the parameter's grid.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values.push_back ({*ranged, ranged->convertFrom0to1 (ranged->getDefaultValue())});

    veltostate::takeValuesFrom (*xml, values);

    veltopresets::PresetValues preset;

    for (const auto& value : values)
    {
        const auto& id = value.parameter.getParameterID();

        // The tape choice index is held as a float, so it is rounded. The percent values are
        // copied as they are, and any other id is ignored.
        if (id == veltoparam::tape.id)
            preset.tape = juce::roundToInt (value.value);
        else if (auto* member = id == veltoparam::wobble.id ? &preset.wobble
                                : id == veltoparam::wear.id ? &preset.wear
                                : id == veltoparam::mix.id  ? &preset.mix
                                : id == veltoparam::drive.id ? &preset.drive
                                                             : nullptr)
            *member = value.value;
    }

    processor.currentPreset.load (entry.name, preset);
    return true;
}

void PresetLibrary::step (int direction)
{
    const auto list = entries();
    const auto count = (int)list.size();
    int position = -1;

    // If several entries were marked current, the last one wins.
    for (int i = 0; i < count; ++i)
        if (list[(size_t)i].isCurrent)
            position = i;

    // With no current entry the start sits just outside the list, so the first try lands on entry
    // 0 going forward or on the last entry going back. Any direction not above zero steps
    // backward.
    if (position < 0)
        position = direction > 0 ? -1 : count;

    for (int tries = 0; tries < count; ++tries)
    {
        // With five entries and position 4, a forward step gives (4 + 1 + 5) % 5 = 0. Adding count
        // keeps -1 from going negative.
        position = (position + (direction > 0 ? 1 : -1) + count) % count;

        // Unreadable or failing entries are skipped for at most count tries, so an empty list or
        // one with nothing loadable leaves the preset as it was.
        if (list[(size_t)position].readable && load (list[(size_t)position]))
            return;
    }
}

juce::MemoryBlock PresetLibrary::stateNamed (const juce::String& name) const
{
    juce::MemoryBlock state;

    // The block stays empty if the tree does not turn into XML. The mark always says unchanged,
    // because the file holds exactly the settings it names.
    if (auto xml = processor.apvts.copyState().createXml())
    {
        veltostate::writePresetMark (*xml, {name, false});
        juce::AudioProcessor::copyXmlToBinary (*xml, state);
    }

    return state;
}

PresetLibrary::Result PresetLibrary::saveAs (const juce::String& name, bool overwrite)
{
    // A factory name would make the user's file unreachable from the list.
    if (veltopresets::findFactoryPreset (name.toStdString()) != nullptr)
        return Result::badName;

    // overwrite decides what happens when a file of that name already exists. Only on done does
    // the saved name become current and unchanged.
    const auto result = userFolder.save (name, stateNamed (name), overwrite);

    if (result == Result::done)
        processor.currentPreset.restore ({name, false});

    return result;
}

juce::String PresetLibrary::currentName() const
{
    return processor.currentPreset.name();
}

juce::String PresetLibrary::suggestedName() const
{
    const auto name = currentName();
    // A factory name is never offered, because saveAs would refuse it with badName.
    return name.isEmpty() || veltopresets::findFactoryPreset (name.toStdString()) != nullptr ? "My Tape" : name;
}

bool PresetLibrary::currentIsUserPreset() const
{
    const auto name = processor.currentPreset.name();
    const auto file = userFolder.fileFor (name);
    // All three must hold: the folder gives a location for the name (a default File means none),
    // that file exists on disk, and the name is not a factory one.
    return file != juce::File() && file.existsAsFile() &&
           veltopresets::findFactoryPreset (name.toStdString()) == nullptr;
}

PresetLibrary::Result PresetLibrary::save()
{
    if (!currentIsUserPreset())
        return Result::failed;

    // Goes through saveAs with overwrite on, so the factory-name check and the reset of the mark
    // apply here too.
    return saveAs (processor.currentPreset.name(), true);
}

PresetLibrary::Result PresetLibrary::renameCurrent (const juce::String& newName, bool overwrite)
{
    if (!currentIsUserPreset())
        return Result::failed;

    const auto oldName = processor.currentPreset.name();
    const auto oldFile = userFolder.fileFor (oldName);

    // The file keeps the settings it holds; only its name changes.
    auto xml = userFolder.read (oldFile);

    if (xml == nullptr)
        return Result::failed;

    // Only the preset attribute is rewritten, and a presetChanged attribute stays as it was.
    xml->setAttribute (veltostate::presetAttribute, newName);
    juce::MemoryBlock renamed;
    juce::AudioProcessor::copyXmlToBinary (*xml, renamed);

    // The folder gets the old name, the new name and the new bytes, and overwrite decides a clash
    // with an existing file.
    const auto result = userFolder.rename (oldName, newName, renamed, overwrite);

    if (result == Result::done)
        processor.currentPreset.rename (newName);

    return result;
}

PresetLibrary::Result PresetLibrary::deleteCurrent()
{
    if (!currentIsUserPreset())
        return Result::failed;

    const auto result = userFolder.remove (processor.currentPreset.name());

    // An empty mark leaves no preset named as current.
    if (result == Result::done)
        processor.currentPreset.restore ({});

    return result;
}

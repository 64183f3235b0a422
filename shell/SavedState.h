#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace veltostate
{
// Far above any saved state (about 200 bytes): larger blobs are not looked at. Set in
// shell/CMakeLists.txt, where the LV2 wrapper is given the same limit.
constexpr int maxStateBytes = VELTO_MAX_STATE_BYTES;

// The state's own two levels: the parameter set and one child per parameter.
constexpr int maxStateDepth = 2;

// The XML of a blob in the layout copyXmlToBinary writes (magic, length, text, zero byte), or
// nothing. Reads it as getXmlFromBinary does, but lets JUCE's recursive parser see only texts
// that nest no deeper than the state itself.
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);

struct StateValue
{
    juce::RangedAudioParameter& parameter;
    float value; // in the parameter's own units; the current one until the restore finds a usable one
};

// Takes each parameter's value from the last child of `xml` that names it and carries a finite
// number, put on the parameter's grid; others keep theirs.
void takeValuesFrom (const juce::XmlElement& xml, std::vector<StateValue>& values);

// Puts each parameter's default where `state` holds a value that is not a finite number, so that
// a NaN a host sent is never saved, where no restore could use it.
void replaceNonFiniteValues (juce::ValueTree& state, const juce::Array<juce::AudioProcessorParameter*>& parameters);

// The tree the value tree state keeps: a `type` root with one "PARAM" child per parameter holding
// only "id" and "value", in the order JUCE itself builds it (by identifier).
juce::ValueTree canonicalTree (const juce::Identifier& type, const std::vector<StateValue>& values);
} // namespace veltostate

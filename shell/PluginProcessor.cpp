#include "PluginProcessor.h"

#include "ParameterLayout.h"
#include "SavedState.h"
#include "StudioOptionsMark.h"
#include "editor/PluginEditor.h"

#include <cmath>

namespace
{
// NaN lands on 0 as well: a host that sends garbage must not poison the engine's filters.
float unitClamp (float x) noexcept
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}
} // namespace

VeltoProcessor::VeltoProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, veltoparam::stateType, veltoparam::createLayout())
{
    startFromExactDefaults();
}

// JUCE seeds each raw value from the normalised default without snapping it back onto the
// parameter's grid, so a fresh Wear reads 30.0000019 and never settles when the host sets 30 %,
// because later values within rounding of it are ignored. Seeding the exact defaults makes a new
// instance save 30 and drive the engine exactly as a project set to 30 % does.
void VeltoProcessor::startFromExactDefaults()
{
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& id = ranged->getParameterID();
            const auto exact = ranged->convertFrom0to1 (ranged->getDefaultValue());
            apvts.getRawParameterValue (id)->store (exact);
            apvts.state.getChildWithProperty ("id", id).setProperty ("value", exact, nullptr);
        }
    }
}

const juce::String VeltoProcessor::getName() const
{
    return "Velto";
}

void VeltoProcessor::prepareToPlay (double sampleRate, int)
{
    engine.options = getStudioOptions();
    engine.prepare (sampleRate);
    bypassFade.prepare (engine.state().sampleRate);
    alignedLatency = brindle::alignedDryLatency (engine.state().sampleRate);
    // Switching the aligned dry while bypassed glides as the engine's own switch does, over 10 ms.
    bypassLine.prepare (alignedLatency.load(), (int)std::lround (0.01 * engine.state().sampleRate));
    prepared = true;
    startOfPlayback = true;
    publishLevels (0.0f, 0.0f);
    reportLatency();
}

brindle::StudioOptions VeltoProcessor::getStudioOptions() const noexcept
{
    return {alignDry.load(), linkedWow.load()};
}

void VeltoProcessor::setStudioOptions (brindle::StudioOptions options)
{
    const auto before = getStudioOptions();
    alignDry = options.alignDry;
    linkedWow = options.linkedWow;
    reportLatency();

    if (before.alignDry != options.alignDry || before.linkedWow != options.linkedWow)
        studioOptionsChanged.sendChangeMessage();
}

// The aligned dry path runs as late as the wet one; the host moves the track back by as much.
void VeltoProcessor::reportLatency()
{
    setLatencySamples (alignDry ? alignedLatency.load() : 0);
}

void VeltoProcessor::releaseResources() {}

void VeltoProcessor::reset()
{
    engine.reset();
    bypassLine.clear();
    startOfPlayback = true;
}

float VeltoProcessor::rawValue (juce::StringRef id) const noexcept
{
    return apvts.getRawParameterValue (id)->load();
}

void VeltoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render (buffer, false);
}

void VeltoProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render (buffer, true);
}

void VeltoProcessor::render (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    juce::ScopedNoDenormals noDenormals;

    if (!prepared)
        return;

    // With the dry aligned the host compensates a latency, and the bypassed sound must be as late.
    const auto bypassDelay = alignDry.load (std::memory_order_relaxed) ? alignedLatency.load (std::memory_order_relaxed) : 0;

    if (startOfPlayback)
    {
        bypassFade.settleAt (bypassed);
        bypassLine.settleAt (bypassDelay);
        startOfPlayback = false;
    }

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    float* const channels[2]{numChannels > 0 ? buffer.getWritePointer (0) : nullptr,
                             numChannels > 1 ? buffer.getWritePointer (1) : nullptr};
    const auto twoAtMost = std::min (numChannels, 2);

    // Fully bypassed, the audio passes untouched (only as late as the latency reported) and neither
    // the engine nor the levels change.
    if (bypassed && bypassFade.settledAt (true))
    {
        if (bypassLine.settledAt (0) && bypassDelay == 0)
            bypassLine.write (channels, twoAtMost, numSamples, 0);
        else
            bypassLine.delay (channels, twoAtMost, numSamples, bypassDelay);
        return;
    }

    engine.controls.wobble = unitClamp (0.01f * rawValue (veltoparam::wobble.id));
    engine.controls.wear = unitClamp (0.01f * rawValue (veltoparam::wear.id));
    engine.controls.mix = unitClamp (0.01f * rawValue (veltoparam::mix.id));
    engine.controls.drive = unitClamp (0.01f * rawValue (veltoparam::drive.id));
    engine.controls.tape = veltoparam::tapeIndexFromRaw (rawValue (veltoparam::tape.id));
    engine.options = {alignDry.load (std::memory_order_relaxed), linkedWow.load (std::memory_order_relaxed)};

    if (numChannels == 0 || numSamples <= 0)
    {
        publishLevels (0.0f, 0.0f);
        return;
    }

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    if (bypassFade.settledAt (bypassed))
    {
        bypassLine.write (channels, twoAtMost, numSamples, bypassDelay);
        engine.process (left, right, numSamples);
        const brindle::Velto::Levels levels = engine.levels();
        publishLevels (levels.input, levels.output);
        return;
    }

    double sumIn = 0.0;
    double sumOut = 0.0;
    bypassFade.process (engine, bypassLine, bypassDelay, left, right, numSamples, bypassed, sumIn, sumOut);
    const auto count = (double)numSamples * (right != nullptr ? 2 : 1);
    publishLevels ((float)std::sqrt (sumIn / count), (float)std::sqrt (sumOut / count));
}

void VeltoProcessor::publishLevels (float input, float output) noexcept
{
    inputLevel.exchange (input);
    outputLevel.exchange (output);
    blockCount.fetch_add (1, std::memory_order_relaxed);
}

double VeltoProcessor::getTailLengthSeconds() const
{
    return 0.05;
}

bool VeltoProcessor::acceptsMidi() const
{
    return false;
}

bool VeltoProcessor::producesMidi() const
{
    return false;
}

bool VeltoProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* VeltoProcessor::createEditor()
{
    return new VeltoEditor (*this);
}

bool VeltoProcessor::hasEditor() const
{
    return true;
}

// The host's program list is the factory library.
int VeltoProcessor::getNumPrograms()
{
    return (int)veltopresets::factoryPresets().size();
}

int VeltoProcessor::getCurrentProgram()
{
    return currentPreset.factoryIndex();
}

void VeltoProcessor::setCurrentProgram (int index)
{
    currentPreset.loadFactory (index);
}

const juce::String VeltoProcessor::getProgramName (int index)
{
    const auto presets = veltopresets::factoryPresets();
    return juce::isPositiveAndBelow (index, (int)presets.size()) ? presets[(size_t)index].name : "";
}

void VeltoProcessor::changeProgramName (int, const juce::String&) {}

void VeltoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    veltostate::replaceNonFiniteValues (state, getParameters());

    if (auto xml = state.createXml())
    {
        veltostate::writePresetMark (*xml, currentPreset.mark());
        veltostate::writeStudioOptions (*xml, getStudioOptions());
        copyXmlToBinary (*xml, destData);
    }
}

void VeltoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = veltostate::readStateXml (data, sizeInBytes);

    // Older projects may carry the tree type in another letter case; it is saved back as "PARAMS".
    stateReport.restored = xml != nullptr && xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString());

    if (!stateReport.restored)
        return;

    // Whatever the blob held, the tree kept (and saved again) has exactly one usable value per parameter.
    std::vector<veltostate::StateValue> values;

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values.push_back ({*ranged, rawValue (ranged->getParameterID())});

    veltostate::takeValuesFrom (*xml, values);
    apvts.replaceState (veltostate::canonicalTree (apvts.state.getType(), values));
    currentPreset.restore (veltostate::readPresetMark (*xml));
    setStudioOptions (veltostate::readStudioOptions (*xml));
}

bool VeltoProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

juce::VST3ClientExtensions* VeltoProcessor::getVST3ClientExtensions()
{
    return &stateReport;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeltoProcessor();
}

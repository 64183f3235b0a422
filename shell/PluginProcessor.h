#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

#include "BypassFade.h"
#include "LatencyLine.h"
#include "CurrentPreset.h"
#include "Velto.h"

class VeltoProcessor final : public juce::AudioProcessor
{
public:
    VeltoProcessor();
    ~VeltoProcessor() override = default;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;

    // The engine starts from a clean state, as after prepare: hosts call this when they stop and
    // restart processing, and what played before must not come out again.
    void reset() override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::VST3ClientExtensions* getVST3ClientExtensions() override;

    // Read-only view of the engine's controls and block levels, for checks from outside the audio path.
    const brindle::Velto& getEngine() const noexcept { return engine; }

    // The engineers' options (aligned dry, linked wow), saved with the project. Setting them tells
    // the host the latency that goes with them; the engine fades to them on the audio thread.
    // Listeners of studioOptionsChanged hear of every change, whoever made it.
    brindle::StudioOptions getStudioOptions() const noexcept;
    void setStudioOptions (brindle::StudioOptions options);
    juce::ChangeBroadcaster studioOptionsChanged;

    juce::AudioProcessorValueTreeState apvts;
    CurrentPreset currentPreset{apvts};
    std::atomic<float> inputLevel{0.0f};
    std::atomic<float> outputLevel{0.0f};
    // Counts the blocks whose levels were published; when it stops, so has the audio.
    std::atomic<std::uint32_t> blockCount{0};

private:
    // Tells JUCE's VST3 wrapper whether the last state it handed over was used, so that the host
    // hears of an ignored one.
    struct StateReport final : juce::VST3ClientExtensions
    {
        bool lastStateWasRestored() const override { return restored; }
        bool restored = true;
    };

    void startFromExactDefaults();
    float rawValue (juce::StringRef id) const noexcept;
    void render (juce::AudioBuffer<float>& buffer, bool bypassed);
    void publishLevels (float input, float output) noexcept;
    void reportLatency();

    brindle::Velto engine;
    BypassFade bypassFade;
    LatencyLine bypassLine;
    StateReport stateReport;

    // The engine's delay lines and filters exist only after prepare; until then audio passes through.
    bool prepared = false;
    // Set by prepare and reset: the next block starts playback, with nothing to fade from.
    bool startOfPlayback = true;

    std::atomic<bool> alignDry{false}, linkedWow{false};
    // The latency the aligned dry path brings at the prepared rate (at a usual rate until then):
    // set by prepare, read by the audio thread and by whoever switches the options.
    std::atomic<int> alignedLatency{brindle::alignedDryLatency (48000.0f)};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltoProcessor)
};

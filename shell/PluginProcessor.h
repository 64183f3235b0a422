#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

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
    using AudioProcessor::processBlock;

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

    // Read-only view of the engine's controls and block levels, for checks from outside the audio path.
    const brindle::Velto& getEngine() const noexcept { return engine; }

    juce::AudioProcessorValueTreeState apvts;
    std::atomic<float> inputLevel{0.0f};
    std::atomic<float> outputLevel{0.0f};
    // Counts the blocks whose levels were published; when it stops, so has the audio.
    std::atomic<std::uint32_t> blockCount{0};

private:
    void startFromExactDefaults();
    float rawValue (juce::StringRef id) const noexcept;
    void publishLevels (float input, float output) noexcept;

    brindle::Velto engine;

    // The engine's delay lines and filters exist only after prepare; until then audio passes through.
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltoProcessor)
};

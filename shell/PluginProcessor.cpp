// Placeholder so the JUCE modules build; replaced by the real processor.
#include <juce_audio_processors/juce_audio_processors.h>
#include "Velto.h"

class VeltoProcessor final : public juce::AudioProcessor
{
public:
    VeltoProcessor() : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo()).withOutput ("Output", juce::AudioChannelSet::stereo())) {}
    const juce::String getName() const override { return "Velto"; }
    void prepareToPlay (double sr, int) override { engine.prepare (sr); }
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.05; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
private:
    brindle::Velto engine;
};

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new VeltoProcessor(); }

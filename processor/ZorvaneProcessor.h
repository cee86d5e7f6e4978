#pragma once

#include "ParameterIDs.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

// The audio processor: owns the parameter state, the UI tree and the whole
// signal chain. Everything except processBlock runs on the message thread.
class ZorvaneProcessor : public juce::AudioProcessor
{
public:
    ZorvaneProcessor();
    ~ZorvaneProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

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

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Snaps a plain value to the parameter's range and sets it as one host-notified
    // gesture. Unknown IDs and non-finite values are ignored. Starts no undo transaction.
    void setPlainValueById (const juce::String& paramID, float plainValue);

    // New undo transaction, then the source defaults for that source.
    void applySourcePreset (int sourceIndex);

    // 0 = 1X, 1 = 2X, 2 = 4X; recomputes and reports the latency.
    void setOversamplingFactor (int choice);

    //==========================================================================
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;

    juce::ValueTree uiState { zv::uiStateType };

    double currentSampleRate = 48000.0;
    int maxBlockSize = 512;

    // Oversampling and latency.
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling2x, oversampling4x;
    int oversamplingChoice = -1;
    int dryDelaySamples = 0;
    int lookaheadSamples = 72;

    std::atomic<bool> sidechainActive { false };

private:
    static BusesProperties makeBuses();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvaneProcessor)
};

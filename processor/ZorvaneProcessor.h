#pragma once

#include "processor/dsp/BandStage.h"
#include "processor/dsp/Meters.h"
#include "processor/dsp/OutputMix.h"
#include "processor/dsp/OutputStage.h"
#include "processor/state/ParameterIDs.h"
#include "processor/state/PresetManager.h"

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
    std::unique_ptr<PresetManager> presetManager;

    juce::ValueTree uiState { zv::uiStateType };

    // A/B comparison: two copies of the parameter tree (never saved with the state)
    // and the active one, 0 = A, 1 = B.
    juce::ValueTree abSlots[2];
    int activeAbSlot = 0;

    // What the editor reads: meters, history, the analyser feed and the peak reset request.
    MeterValues meters;
    GainReductionHistory history;
    std::atomic<bool> resetPeaksRequested { false };
    ScopeFifo scopeFifo;

    double currentSampleRate = 48000.0;
    int maxBlockSize = 512;

    // Band split and dynamics: the crossovers, followers and band gain ramps.
    BandStage bandStage;

    // Oversampling and latency.
    std::unique_ptr<OutputOversampler> oversampling2x, oversampling4x;
    // One limiter per oversampling choice (1X, 2X, 4X); only the current one runs.
    TruePeakLimiter limiters[3];
    TruePeakGuard truePeakGuard;     // base-rate guard after downsampling; its delay is part of the latency

    // Latency-matched input-gained (dry) and raw host input.
    DelayBufferPair dryDelay, rawInputDelay;

    int oversamplingChoice = -1;
    int dryDelaySamples = 0;
    int lookaheadSamples = 72;

    // Block work buffers: wet (band-processed) and input after input gain.
    juce::AudioBuffer<float> wetBuffer, inputBuffer;

    // Per-sample ramps of the gains that act on the audio.
    juce::SmoothedValue<float> inputGainSmoother, outputGainSmoother, mixSmoother,
                               bypassSmoother, gainMatchSmoother, makeupSmoother;

    // DC blocker state ("Agresivo" only) and the dither source.
    float dcPrevInput[2] {}, dcPrevOutput[2] {};
    juce::Random ditherRandom;

    // Mean power per channel sample of the raw input and of the output, about 2 s.
    float gainMatchDryPower = 0.0f, gainMatchWetPower = 0.0f;

    std::atomic<bool> sidechainActive { false };

    // Loudness, true peak, PLR, correlation, history and scope staging behind the meters.
    MeterEngine meterEngine { meters, history, scopeFifo, resetPeaksRequested };

private:
    static BusesProperties makeBuses();

    // Raw-value pointers of every parameter the audio thread reads, looked up once.
    struct ParameterPointers
    {
        std::atomic<float>* in = nullptr;
        std::atomic<float>* out = nullptr;
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* ceiling = nullptr;
        std::atomic<float>* zorvane = nullptr;
        std::atomic<float>* x1 = nullptr;
        std::atomic<float>* x2 = nullptr;
        std::atomic<float>* x3 = nullptr;
        std::atomic<float>* character = nullptr;
        std::atomic<float>* stereo = nullptr;
        std::atomic<float>* os = nullptr;
        std::atomic<float>* tp = nullptr;
        std::atomic<float>* delta = nullptr;
        std::atomic<float>* gainmatch = nullptr;
        std::atomic<float>* dither = nullptr;
        std::atomic<float>* bypass = nullptr;
        std::atomic<float>* band[zv::numBands][zv::paramsPerBand] {};
    };

    // Everything read from the parameters once per block, as each stage takes it.
    struct BlockSettings
    {
        BandStage::Settings band;
        OutputStageSettings output;
        OutputMix::Flags mix;
    };

    void processSlice (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
    // Reads the parameters and hands each stage its block targets (ramps, tuning, latency).
    BlockSettings readBlockSettings();
    // The output stage on wetBuffer with the oversampler and limiter of the current choice.
    OutputStageResult runOutputStage (int numSamples, const OutputStageSettings& settings) noexcept;

    // False when a recursive state of the chain or of the meters is NaN or infinite.
    bool isSignalStateFinite() const noexcept;
    // Clears the signal and measurement state in place, as after prepareToPlay
    // (parameter ramps and coefficients are kept). Allocates nothing.
    void resetSignalState() noexcept;

    ParameterPointers raw;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvaneProcessor)
};

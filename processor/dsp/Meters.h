#pragma once

#include "processor/dsp/ScopeFifo.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>

// Readings the audio thread publishes once per block and the editor reads at
// any time. Every field is written by the audio thread only.
struct MeterValues
{
    static constexpr int numBands = 4;

    // Fills every field with its start value.
    MeterValues() noexcept;

    std::atomic<float> bandGainReductionDb[numBands];  // dB, 0 or more; falls by 0.8 per block
    std::atomic<float> bandLevelDb[numBands];          // dB, highest band envelope of the block
    std::atomic<float> inputPeak[2];                   // linear, raw input; falls by 0.85 per block
    std::atomic<float> limiterGainReductionDb { 0.0f };
    std::atomic<float> shortTermLufs { -70.0f };
    std::atomic<float> integratedLufs { -70.0f };
    std::atomic<float> truePeakDb { -100.0f };
    std::atomic<float> plrDb { 0.0f };
    std::atomic<float> correlation { 1.0f };
    std::atomic<float> gainMatchDb { 0.0f };

    JUCE_DECLARE_NON_COPYABLE (MeterValues)
};

// Eight seconds of the largest band gain reduction and input level, one entry
// every 50 ms. Entry e lives in slot e % numSlots; the newest entry is at slot
// (writeCount - 1) % numSlots. writeCount is advanced after both slot values,
// so a reader that sees the new count finds the new entry.
struct GainReductionHistory
{
    static constexpr int numSlots = 160;

    // Zeroes every slot and the write count.
    GainReductionHistory() noexcept;

    // Audio thread: writes the next entry, then advances writeCount.
    void push (float largestGainReductionDb, float largestInputLevel) noexcept;

    std::atomic<float> gainReductionDb[numSlots];  // dB, 0 or more
    std::atomic<float> inputLevel[numSlots];       // linear
    std::atomic<int> writeCount { 0 };

    JUCE_DECLARE_NON_COPYABLE (GainReductionHistory)
};

// The running measurements behind the published meters: block sums, K-weighted
// loudness (1.5 s exponential short-term average, integrated over blocks whose
// short-term value is above -70 LUFS), true-peak hold, PLR, phase correlation,
// history accumulation and scope staging. Audio thread only, except prepare.
//
// How the processor drives it (the targets are the processor's public members
// that the editor reads, declared before this object):
//   prepareToPlay:  prepare (sampleRate)
//   processBlock, after the early return for empty blocks and after slicing:
//     beginBlock()
//     first pass, per sample k:   trackRawInput (rawL, rawR)        (before input gain)
//     second pass, per sample k:  addOutputSample (outL, outR, inGainedL, inGainedR,
//                                                  largest band gain reduction in dB)
//                                 after the output sample is written; for a mono
//                                 buffer pass channel 0 as both L and R
//     per block:                  finishBlock (...), then the gain-match measurement,
//                                 which reads getBlockOutputPowerSum()
class MeterEngine
{
public:
    static constexpr int numBands = MeterValues::numBands;

    // Everything one block hands over besides the per-sample values.
    struct BlockReadings
    {
        int numSamples = 0;
        std::array<float, numBands> bandLargestGainReductionDb {};  // 0 or more
        std::array<float, numBands> bandLargestEnvelopeDb {};       // starts at -120 each block
        float lowestLimiterGain = 1.0f;      // linear, 1 when the limiter did nothing
        float largestLimiterOutput = 0.0f;   // largest oversampled limiter output magnitude
        float outputGainDb = 0.0f;           // raw "out" value, read at the end of the block
        bool bypassOn = false;               // "bypass" above 0.5, read at the end of the block
    };

    MeterEngine (MeterValues& meterValues,
                 GainReductionHistory& gainReductionHistory,
                 ScopeFifo& scopeFifo,
                 std::atomic<bool>& resetPeaksRequested) noexcept;

    // Message thread, while audio is stopped: new K-weighting coefficients with
    // cleared state, restarted loudness sums and true-peak hold, and the history
    // interval for the new rate. Averages, history counters and scope staging carry on.
    void prepare (double sampleRate);

    // Clears the per-block sums and peaks.
    void beginBlock() noexcept;

    // First pass: one raw (not yet input-gained) input sample per channel.
    void trackRawInput (float rawL, float rawR) noexcept;

    // Second pass: one final output sample pair, the input-gained pair and the
    // largest band gain reduction (dB) at this sample.
    void addOutputSample (float outL, float outR,
                          float inputGainedL, float inputGainedR,
                          float largestBandGainReductionDb) noexcept;

    // Publishes the meters of a block (numSamples > 0) in the documented order:
    // band meters, limiter, input peaks, loudness, reset request, true peak, PLR, correlation.
    void finishBlock (const BlockReadings& readings) noexcept;

    // False when any running measurement (loudness, true peak, PLR, correlation,
    // history) is NaN or infinite.
    bool isStateFinite() const noexcept;

    // After a non-finite state anywhere in the chain: clears the K-weighting
    // filters and every running measurement as the first block after prepare
    // finds them, drops the staged scope samples, and sets each published
    // value that is not finite back to its start value. Audio thread, no allocation.
    void recover() noexcept;

    // Sum of L² + R² of the final output over the current block (for gain matching).
    double getBlockOutputPowerSum() const noexcept { return blockPower; }

    // Samples per history entry at the prepared rate.
    int getHistoryBlockSamples() const noexcept { return historyBlockSamples; }

private:
    MeterValues& meters;
    GainReductionHistory& history;
    ScopeFifo& fifo;
    std::atomic<bool>& resetRequested;

    double sampleRate = 48000.0;

    // Per-block sums of the second pass and raw input peaks of the first.
    double blockPower = 0.0, blockLR = 0.0, blockLL = 0.0, blockRR = 0.0, blockKSum = 0.0;
    float blockPeakL = 0.0f, blockPeakR = 0.0f;
    float rawPeakL = 0.0f, rawPeakR = 0.0f;

    // K-weighting per channel: high-pass, then high shelf. The framework filters
    // hold the design; the per-sample arithmetic runs inline in the biquads below,
    // which copy their coefficients and compute exactly what the framework's
    // processSample computes, in the same order.
    juce::dsp::IIR::Filter<float> kWeightHighPass[2], kWeightShelf[2];

    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float s0[2] {}, s1[2] {};

        // The filter's coefficients, and a cleared state.
        void copyFrom (const juce::dsp::IIR::Filter<float>& filter) noexcept;
        void reset() noexcept;

        float process (int channel, float x) noexcept
        {
            const float y = b0 * x + s0[channel];
            s0[channel] = b1 * x - a1 * y + s1[channel];
            s1[channel] = b2 * x - a2 * y;
            return y;
        }
    };

    Biquad kHighPass, kShelf;

    double shortTermMeanSquare = 0.0;
    double integratedSum = 0.0;
    int64_t integratedBlocks = 0;
    float truePeakHold = 0.0f;
    float plrMeanSquare = 0.0f;
    float plrPeakHold = 0.0f;
    double correlationLR = 0.0, correlationLL = 0.0, correlationRR = 0.0;

    int historySampleCount = 0;
    int historyBlockSamples = 2400;
    float historyMaxGainReduction = 0.0f;
    float historyMaxInputLevel = 0.0f;

    float scopeBlock[2][ScopeFifo::blockSize] {};
    int scopeBlockFill = 0;

    JUCE_DECLARE_NON_COPYABLE (MeterEngine)
};

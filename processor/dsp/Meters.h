#pragma once

#include "processor/dsp/ScopeFifo.h"
#include "processor/dsp/VectorMath.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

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

// The largest sample and inter-sample magnitude of a stereo stream. The points
// lie on a grid of 192 kHz from the first sample on (at 44.1 kHz, 640 points
// every 147 samples); at factor points per sample (the smallest factor that
// reaches 192 kHz, at most maxPoints + 1) at rates whose grid would repeat only
// after more than maxCycle samples, that are no whole number of Hz, or that lie
// under 32 kHz; none at 192 kHz and above. Each point is reconstructed
// by a 32-tap Kaiser-windowed sinc (beta 9, cut off at half the rate: within
// 0.02 dB up to 0.42 of the rate, and down by up to 0.8 dB at 0.45, most at the
// middle of an interval) scaled to unit gain at DC.
// Samples are scanned in chunks of up to chunkSize, four intervals at a time,
// with the taps summed from the centre outwards: a group of intervals stops as
// soon as the sum so far plus a bound on what the remaining taps can add (their
// sum of |coefficient| x the largest |sample| of the chunk's windows) stays at or
// under the floor, since only values above it count. The interval of a sample is
// the one that starts taps / 2 samples before it; silence precedes the stream.
class TruePeakScanner
{
public:
    TruePeakScanner() = default;
    TruePeakScanner (const TruePeakScanner&) = delete;
    TruePeakScanner& operator= (const TruePeakScanner&) = delete;

    static constexpr int taps = 32;
    static constexpr int maxPoints = 5;      // in one interval
    static constexpr int maxCycle = 160;     // samples
    static constexpr int chunkSize = 32;

    // Not for the audio thread: designs the points for a rate and clears the stream.
    void prepare (double sampleRate);

    // Silence before the next sample (samples not scanned yet are dropped); the
    // reading and the grid carry on.
    void clear() noexcept;

    // Starts a new reading: values at or under floor need not be exact.
    void begin (float floor) noexcept
    {
        largest = 0.0f;
        skipFloor = floor;
    }

    void push (float l, float r) noexcept
    {
        history[0][taps - 1 + fill] = l;
        history[1][taps - 1 + fill] = r;
        if (++fill == chunkSize)
            scan();
    }

    // The reading since begin, with every sample pushed so far scanned: exact
    // where it exceeds the floor, at most the floor otherwise.
    float finish() noexcept
    {
        if (fill > 0)
            scan();
        return largest;
    }

    // The grid: pointsPerCycle points every cycleLength samples.
    int getCycleLength() const noexcept { return cycle; }
    int getPointsPerCycle() const noexcept { return pointsPerCycle; }

    // The order the taps are summed in: the central 4, the next 4, the next 8, the rest.
    static constexpr int tapOrder[taps] = { 14, 15, 16, 17, 12, 13, 18, 19, 8, 9, 10, 11, 20, 21, 22, 23,
                                            0, 1, 2, 3, 4, 5, 6, 7, 24, 25, 26, 27, 28, 29, 30, 31 };

private:
    void scan() noexcept;
    template <int numPoints> void scanChannel (const float* samples, int count, float windowLargest) noexcept;

    // Taps summed by level: the central 4, 8, 16, then all 32.
    static constexpr int numLevels = 4;
    static constexpr int levelWidth[numLevels] = { 4, 8, 16, 32 };

    int cycle = 1, pointsPerCycle = 1;
    int slots = 0;                                   // most points in one interval
    int phase = 0;                                   // of the next interval to scan, 0 .. cycle - 1
    float totalGain = 0.0f;                          // largest sum of |coefficient| of a point
    float outerGain[numLevels][maxPoints] {};        // largest sum of |coefficient| outside each level

    // For a group of four intervals that starts at interval q of the cycle, the
    // coefficients of the taps in the order they are summed (tapOrder), each tap
    // with one register per slot holding the four intervals' coefficients: at
    // (q * taps + t) * slots + s. A slot an interval has no point for is zero.
    // A grid that repeats every sample keeps them here, a longer cycle on the heap.
    struct alignas (16) Lanes { float lane[4]; };
    Lanes everySample[taps * maxPoints] {};
    std::vector<Lanes> longCycle;
    Lanes* coefficients = everySample;

    // taps - 1 samples before the chunk, the chunk, and room to read a group past its end.
    alignas (16) float history[2][taps - 1 + chunkSize + 4] {};
    int fill = 0;

    float largest = 0.0f;
    float skipFloor = 0.0f;
};

// The running measurements behind the published meters: block sums, loudness
// as BS.1770-4 / EBU R128 measure it (K-weighting; short-term: the mean over
// the last 3 s, renewed every 100 ms; integrated: 400 ms blocks every 100 ms,
// gated at -70 LUFS and 10 LU under the mean of the blocks above that), the
// true peak of the final output (see TruePeakScanner) and its hold, PLR (true peak held with a 1 s decay over
// the short-term loudness), phase correlation, history accumulation and scope
// staging. Audio thread only, except prepare.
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
        bool bypassOn = false;               // "bypass" above 0.5, read at the end of the block
    };

    MeterEngine (MeterValues& meterValues,
                 GainReductionHistory& gainReductionHistory,
                 ScopeFifo& scopeFifo,
                 std::atomic<bool>& resetPeaksRequested) noexcept;

    // Message thread, while audio is stopped: new K-weighting and true-peak
    // filters with cleared state, restarted loudness windows, gating histogram and
    // true-peak hold, and the history interval for the new rate. The PLR and
    // correlation averages, history counters and scope staging carry on.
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

    // K-weighting of BS.1770-4 at a rate: the high shelf, then the high-pass
    // (b0, b1, b2, a1, a2, normalised). Exactly the published 48 kHz
    // coefficients at 48 kHz, the same analogue responses at other rates.
    struct BiquadCoefficients { double b0, b1, b2, a1, a2; };
    static BiquadCoefficients kWeightingShelf (double sampleRate) noexcept;
    static BiquadCoefficients kWeightingHighPass (double sampleRate) noexcept;


private:
    MeterValues& meters;
    GainReductionHistory& history;
    ScopeFifo& fifo;
    std::atomic<bool>& resetRequested;

    double sampleRate = 48000.0;

    // Per-block sums of the second pass and raw input peaks of the first.
    double blockPower = 0.0, blockLR = 0.0, blockLL = 0.0, blockRR = 0.0;
    float blockPeakL = 0.0f, blockPeakR = 0.0f;
    float rawPeakL = 0.0f, rawPeakR = 0.0f;

    // K-weighting, both channels in the two lanes of each biquad.
    struct StereoBiquad
    {
        __m128d b0, b1, b2, a1, a2, s0, s1;

        void set (const BiquadCoefficients& c) noexcept;
        void reset() noexcept { s0 = s1 = _mm_setzero_pd(); }

        __m128d process (__m128d x) noexcept
        {
            const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), s0);
            s0 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), s1);
            s1 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
            return y;
        }
    };

    StereoBiquad kShelf {}, kHighPass {};

    // True peak of the final output.
    TruePeakScanner truePeakScanner;
    float blockTruePeak = 0.0f;
    float lastBlockDecay = 0.0f;       // PLR hold decay over the last block

    // Loudness: K-weighted power summed over 100 ms steps; the last 30 steps
    // make the short-term window, the last 4 a gating block.
    static constexpr int stepsPerShortTerm = 30;
    static constexpr int stepsPerGatingBlock = 4;
    int stepLength = 4800;
    int stepFill = 0;
    double stepSum = 0.0;
    double stepSums[stepsPerShortTerm] {};
    int stepIndex = 0;
    int64_t integrationSteps = 0;   // whole steps since prepare or the last reset
    double shortTermLufs = -120.691;

    // Gating blocks completed in the current block, integrated in finishBlock.
    static constexpr int maxPendingBlocks = 64;
    double pendingBlockPower[maxPendingBlocks] {};
    int numPendingBlocks = 0;

    // Integrated loudness: gated block powers in a histogram of 0.01 LU bins from
    // -70 LUFS, each bin with the sum of its blocks' powers and their number, so
    // that the relative gate is found without keeping every block.
    static constexpr int numGateBins = 10000;
    static constexpr double gateBinsPerLu = 100.0;
    std::vector<double> gateBinPower;
    std::vector<int64_t> gateBinCount;
    int lowestGateBin = numGateBins, highestGateBin = -1;
    double gatedPowerSum = 0.0;
    int64_t gatedBlocks = 0;

    void completeStep() noexcept;
    void integratePendingBlocks (bool bypassOn) noexcept;
    void clearIntegration() noexcept;

    float truePeakHold = 0.0f;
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

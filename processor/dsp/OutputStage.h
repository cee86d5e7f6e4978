#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "processor/dsp/OutputOversampler.h"
#include "processor/dsp/VectorMath.h"

#include <memory>
#include <vector>

// Output stage of the wet path: optional 2X/4X oversampling, then per oversampled
// frame the drive make-up, the character saturation and the lookahead limiter.
//
// How the block frame uses it:
//  - prepareToPlay: oversampling2x = createOutputOversampler (1), oversampling4x =
//    createOutputOversampler (2), initProcessing (maxBlockSize) on both;
//    limiters[0..2].prepare (1/2/4, lookaheadSamples, sampleRate);
//    makeupSmoother.reset (sampleRate, 0.03) and setCurrentAndTargetValue (1).
//  - once per block, before the first pass: makeupSmoother.setTargetValue
//    (driveMakeupGain ("zorvane")).
//  - after the band stage has filled wetBuffer: processOutputStage() with the
//    oversampler and limiter of the block's choice; the result feeds the limiter
//    and true-peak meters.

//==============================================================================
// Lookahead peak limiter run at the oversampled rate. A sliding minimum over
// the last span target gains drives a smoothed envelope that is applied to the
// signal delayed by factor x lookahead frames, so the gain is already down when
// a peak leaves the delay.
class TruePeakLimiter
{
public:
    // Sizes the rings for factor x lookahead frames and clears all state.
    void prepare (int factor, int lookahead, double sampleRate);

    // Clears the queue, the delay and the envelope as prepare does, without
    // resizing anything (audio thread).
    void reset() noexcept;

    // Processes one stereo frame in place; returns the applied gain (1 when inactive).
    // Inactive, the queue, envelope and delay still run and the output is the
    // delayed input.
    float processFrame (float& left, float& right, bool active, float ceiling) noexcept;

    // What processFrames reports over its frames.
    struct BlockResult
    {
        float lowestGain = 1.0f;     // lowest applied gain
        float largestOutput = 0.0f;  // largest |sample| written
        float lastGain = 1.0f;       // gain applied to the last frame
    };

    // processFrame over numFrames frames in place, with the state held in locals.
    BlockResult processFrames (float* left, float* right, int numFrames, bool active, float ceiling) noexcept;

    // Queue of target gains, rising from head to tail, with their frame stamps.
    std::vector<float> gains;
    std::vector<juce::int64> stamps;
    int span = 1;
    int capacity = 3;
    int head = 0;
    int tail = 0;
    juce::int64 sampleCounter = 0;

    // Per-channel lookahead delay rings of maxIndex + 1 frames.
    std::vector<float> delay[2];
    int maxIndex = 1;
    int numChannels = 2;
    int delayIndex = 0;

    float gainEnvelope = 1.0f;
    float attackCoef = 0.1f;
    float releaseCoef = 0.001f;
};

//==============================================================================
// Base-rate guard after downsampling. The downsampling filters ring after the
// oversampled limiter has clamped, so its base-rate output, and the waveform
// a true-peak meter reconstructs from it, can still go over the ceiling. The
// guard estimates the peak of every sample interval as a meter reads it (the
// samples, and the points a meter puts between them, from a short windowed
// sinc cut at half the rate, as such meters use) and, only where that peak would
// exceed the ceiling, lowers the gain there: a sliding minimum of the target
// gains, smoothed by two moving averages, applied to the signal delayed by
// getLatency() samples, then a clamp to the ceiling. Elsewhere the gain is
// exactly 1, so the output is the input delayed. Inactive, it is a plain delay.
class TruePeakGuard
{
public:
    // Sizes the rings for the rate (message thread) and clears all state.
    void prepare (double sampleRate);

    // Clears the state as prepare does, without resizing (audio thread).
    void reset() noexcept;

    // Delay of the output in base-rate samples.
    int getLatency() const noexcept { return latency; }

    // Processes numSamples stereo samples in place; returns the lowest gain applied
    // (1 when inactive).
    float process (float* left, float* right, int numSamples, bool active, float ceiling) noexcept;

    // False when the smoothing sums are NaN or infinite.
    bool isStateFinite() const noexcept;

private:
    static constexpr int spread = 16;          // samples after an interval's start until its peak is known
    static constexpr int window = 2 * spread;  // samples the estimate of one interval may read
    static constexpr int kernelTaps = 24;      // length of the meter's sinc, centred on the interval
    static constexpr int kernelStart = spread - kernelTaps / 2;   // its first sample in the window
    static constexpr int maxPoints = 7;
    static constexpr int chunk = 64;           // samples estimated at a time

    // Estimates the peak of the intervals that end the windows at samples 0..n-1 of
    // the chunk, for both channels, into estimates; returns the largest.
    float estimateChunk (int n) noexcept;

    // Per point, each coefficient repeated in four lanes (four intervals at once).
    alignas (16) float kernels[maxPoints][kernelTaps][4] {};
    int numPoints = 3;

    int boxLength = 24;         // length of each of the two moving averages
    int minWindow = 79;         // targets the sliding minimum covers
    int latency = 62;

    // Per channel: the window - 1 samples before the chunk, then the chunk (and
    // room for reading a whole group of four past its end); the delay ring.
    std::vector<float> samples[2];
    std::vector<float> estimates;
    std::vector<float> delayLine[2];
    int delayIndex = 0;

    // Sliding minimum of the targets: queue of gains rising from head to tail.
    std::vector<float> queueGains;
    std::vector<juce::int64> queueStamps;
    int head = 0, tail = 0;
    juce::int64 counter = 0;

    // The two moving averages run on the gain deficits 1 - gain; after two box
    // lengths without a deficit they are exactly zero again.
    std::vector<double> boxRing[2];
    int boxIndex = 0;
    double boxSum[2] {};
    int quietFrames = 0;        // frames since a deficit last entered the first average
};

//==============================================================================
// Block settings of the output stage, taken from the parameter snapshot.
struct OutputStageSettings
{
    int character = 0;       // 0 "Limpio", 1 "Analógico", 2 "Agresivo"
    bool delta = false;      // skip make-up, character and limiting (delay stays)
    bool truePeak = false;   // "tp": limiter active
    float ceiling = 1.0f;    // linear limiter ceiling
};

// What the output stage reports for the meters.
struct OutputStageResult
{
    float lowestGain = 1.0f;     // lowest gain the limiter applied in the block
    float largestOutput = 0.0f;  // largest |sample| of the oversampled limiter output
};

// A 2-channel half-band equiripple oversampler with integer latency: one stage
// for 2X, two stages for 4X. initProcessing is left to the caller.
std::unique_ptr<OutputOversampler> createOutputOversampler (int numStages);

// Make-up target for the drive amount in percent: +0.12 dB per percent above 50.
float driveMakeupGain (float drivePercent) noexcept;

// Character saturation of one sample: "Analógico" tanh (1.6x) / 1.6, "Agresivo"
// tanh (3.2x) / 3.2 plus 0.03 y^2 (even harmonics, DC); "Limpio" passes x.
float applyCharacter (float x, int character) noexcept;

// The same curve for the two samples of a frame at once, tanh (k x) / k evaluated
// in two double lanes and rounded once (applyCharacter rounds tanh, then divides
// in float); within the same bound of the exact curve.
// Each result depends only on its own sample.
void applyCharacterPair (float& left, float& right, int character) noexcept;

// applyCharacterPair over numFrames frames of two channels, in place.
void applyCharacterBlock (float* left, float* right, int numFrames, int character) noexcept;

// Runs the output stage in place on channels 0 and 1 of wetBuffer (numSamples
// at the base rate, at most the size the oversampler was prepared for).
// choice 0 = 1X (oversampler may be null), 1 = 2X, 2 = 4X; the limiter must be
// the one prepared for that factor. The make-up ramp advances once per
// base-rate sample in every mode. With a guard, the downsampled signal then
// runs through it (active with the limiter), and lowestGain includes its gain.
OutputStageResult processOutputStage (juce::AudioBuffer<float>& wetBuffer, int numSamples, int choice,
                                      OutputOversampler* oversampler,
                                      TruePeakLimiter& limiter,
                                      juce::SmoothedValue<float>& makeupSmoother,
                                      const OutputStageSettings& settings,
                                      TruePeakGuard* guard = nullptr) noexcept;

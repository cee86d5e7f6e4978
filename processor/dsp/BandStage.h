#pragma once

#include "processor/dsp/BandDynamics.h"
#include "processor/dsp/Crossover.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

class MeterEngine;

// The band stage, the first pass of the block: input gain, stereo encode, the
// four-band split of the main signal (and of the sidechain), band detectors,
// full-band follower, gain computers, band weights, band sum or delta and the
// stereo decode. Owns the crossovers, the followers, the band gain ramps and the
// per-sample work of its passes.
//
// How the block frame uses it:
//  - prepareToPlay: prepare (sampleRate) first, with the crossovers' and followers'
//    place among the chain's steps; prepareBlocks (sampleRate, maxBlockSize, the
//    band "gain" values) after the frame's own block buffers.
//  - once per block, after reading the parameters: beginBlock (settings).
//  - first pass: process (...) over the block; the wet signal goes on to the
//    output stage, the input-gained signal and getSampleGainReductionDb() to the
//    output mix and the meters, the result to the band meters.
class BandStage
{
public:
    // The stage's part of the block's parameter snapshot.
    struct Settings
    {
        BandSettings bands[4];
        bool anySolo = false;
        float crossoverHz[3] {};            // x1, x2, x3 for the main crossover
        float sidechainCrossoverHz[3] {};   // the same, read again, for the sidechain crossover
        float thresholdOffsetDb = 0.0f;     // from the drive amount
        int stereoMode = 0;                 // 0 L/R, 1 Mid, 2 Side
        bool delta = false;
    };

    // Per-block maxima for the band meters.
    struct Result
    {
        std::array<float, 4> largestGainReductionDb {};
        std::array<float, 4> largestEnvelopeDb { -120.0f, -120.0f, -120.0f, -120.0f };
    };

    // Threshold offset of every band for the drive amount in percent: +0.24 dB
    // per percent below 50.
    static float driveThresholdOffsetDb (float drivePercent) noexcept { return (50.0f - drivePercent) * 0.24f; }

    // Crossovers and followers for the rate: their state cleared, the followers'
    // times to be recomputed by the next block.
    void prepare (double sampleRate);

    // Work buffers for the block size, and the band gain ramps (30 ms) started at
    // the given gains in dB.
    void prepareBlocks (double sampleRate, int maxBlockSize, const float (&bandGainDb)[4]);

    // Retunes the crossovers, sets the followers' times and the band gain targets.
    void beginBlock (const Settings& settings) noexcept;

    // The first pass over numSamples (at most maxBlockSize) samples. inR may equal
    // inL (mono); scL and scR are null without a sidechain, and scR may equal scL.
    // inputGain ramps once per sample; meters.trackRawInput sees each raw sample.
    // Writes the input-gained signal to gainedL/R and the wet signal to wetL/R.
    Result process (const float* inL, const float* inR, const float* scL, const float* scR, int numSamples,
                    const Settings& settings, juce::SmoothedValue<float>& inputGain, MeterEngine& meters,
                    float* gainedL, float* gainedR, float* wetL, float* wetR) noexcept;

    // Largest band gain reduction in dB at each sample of the last block.
    const float* getSampleGainReductionDb() const noexcept { return sampleGainReductionDb.data(); }

    // Clears the crossovers' and followers' state, keeping tuning and coefficients.
    void resetState() noexcept;

    // False when a crossover or follower state is NaN or infinite.
    bool isStateFinite() const noexcept;

    MultibandCrossover crossover, sidechainCrossover;
    EnvelopeFollower bandFollowers[4], fullBandFollower;
    juce::SmoothedValue<float> bandGainSmoothers[4];

private:
    // Per-sample work of the passes, one entry per sample of the block.
    struct alignas (16) Split { float values[2][4]; };  // bands of the processed channels
    struct alignas (16) Lanes { float values[4]; };     // one value per band

    std::vector<Split> splitPerSample;
    std::vector<Lanes> lanesPerSample;   // detector peaks, then levels in dB, then weight exponents
    std::vector<float> fullPeak;         // full-band peak, then its level in dB
    std::vector<float> passed;           // the component the stereo mode passes through
    std::vector<float> sampleGainReductionDb;
};

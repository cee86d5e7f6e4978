#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

class MeterEngine;

// Last stage of the block: output gain, DC blocker, dry mix, gain match,
// bypass crossfade and dither, plus the per-block gain-match measurement.
//
// How the block frame uses it:
//  - prepareToPlay: dryDelay.prepare (n) and rawInputDelay.prepare (n) with n the
//    largest latency any oversampling choice can have.
//  - second pass: build one OutputMix per block over the processor's smoothers,
//    DC state, dither source and delay pairs, then processBlock over the block
//    (processSample once per sample, then the meters' per-sample sums).
//  - after the meters: measureGainMatch with the mix's raw power sum and the
//    block's output power.

//==============================================================================
// Two delay lines (one per channel) sharing a write position, for the
// latency-matched dry and raw-input signals.
class DelayBufferPair
{
public:
    // Each line becomes maxDelay + 1 zeros; the write index returns to 0.
    void prepare (int maxDelay);

    // Zeroes both lines in place (audio thread).
    void clear() noexcept;

    // Stores x in line c at the write index and returns the sample written
    // delaySamples earlier (0 <= delaySamples <= maxDelay).
    float writeAndRead (int channel, float x, int delaySamples) noexcept
    {
        auto& line = lines[channel];
        line[(size_t) writeIndex] = x;

        int readIndex = writeIndex - delaySamples;
        if (readIndex < 0)
            readIndex += (int) line.size();

        return line[(size_t) readIndex];
    }

    // Moves the shared write position on by one sample.
    void advance() noexcept
    {
        if (++writeIndex >= (int) lines[0].size())
            writeIndex = 0;
    }

    std::vector<float> lines[2];
    int writeIndex = 0;
};

//==============================================================================
// One block's view of the second-pass state owned by the processor. Holds
// references only, so it is cheap to build on the audio thread every block.
class OutputMix
{
public:
    struct Flags
    {
        bool delta = false;      // skip mix and gain match
        bool gainMatch = false;  // apply the gain-match gain
        bool dither = false;     // TPDF dither while not bypassed
        bool dcBlocker = false;  // character "Agresivo"
    };

    OutputMix (juce::SmoothedValue<float>& outputGainSmoother,
               juce::SmoothedValue<float>& mixSmoother,
               juce::SmoothedValue<float>& bypassSmoother,
               juce::SmoothedValue<float>& gainMatchSmoother,
               float (&dcPrevInput)[2], float (&dcPrevOutput)[2],
               juce::Random& ditherRandom,
               DelayBufferPair& dryDelay, DelayBufferPair& rawInputDelay,
               int delaySamples, Flags flags) noexcept;

    // One sample of both channels: wet is the limited signal, dry the
    // input-gained signal and raw the host input (channel 0 twice for mono),
    // all undelayed; out receives the final output.
    void processSample (const float (&wet)[2], const float (&dry)[2], const float (&raw)[2],
                        float (&out)[2]) noexcept;

    // The second pass over numSamples samples: host channel 0 (and 1 when
    // numChannels is 2) holds the raw input and receives the output, each raw
    // sample read before the output is written over it; wet and gained hold the
    // limited and the input-gained signal in channels 0 and 1. Each output pair
    // goes to meters.addOutputSample with the input-gained pair and the largest
    // band gain reduction at that sample; a mono buffer shows the meters two
    // equal channels.
    void processBlock (juce::AudioBuffer<float>& host, int numChannels, int numSamples,
                       const juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& gained,
                       const float* sampleGainReductionDb, MeterEngine& meters) noexcept;

    // Sum of raw x raw over both channels of the delayed raw input so far.
    double getRawPowerSum() const noexcept { return rawPowerSum; }

private:
    juce::SmoothedValue<float>& outputGain;
    juce::SmoothedValue<float>& mix;
    juce::SmoothedValue<float>& bypass;
    juce::SmoothedValue<float>& gainMatch;
    float (&dcIn)[2];
    float (&dcOut)[2];
    juce::Random& random;
    DelayBufferPair& dryLine;
    DelayBufferPair& rawLine;
    const int delay;
    const Flags flags;
    double rawPowerSum = 0.0;
};

//==============================================================================
// Gain-match measurement, once per block after the meters. Averages the mean
// power of the delayed raw input and of the output (with the applied gain-match
// gain divided out) over about 2 s, publishes the matching gain Q in dB
// (-12..+12, 0 in silence) to gainMatchMeter and retargets the smoother to it.
// Returns Q.
float measureGainMatch (double rawPowerSum, double outputPowerSum, int numSamples, double sampleRate,
                        bool gainApplied, float& dryPower, float& wetPower,
                        juce::SmoothedValue<float>& gainMatchSmoother,
                        std::atomic<float>& gainMatchMeter) noexcept;

#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// Stereo 2X / 4X oversampler of the output stage: one or two half-band
// equiripple FIR stages with a whole-sample latency, giving the same samples,
// bit for bit, as the framework's Oversampling with filterHalfBandFIREquiripple
// stages and integer latency. Each stage keeps its history in one interleaved
// line, so no state is shifted per sample, and both channels of two
// consecutive samples share one four-lane sum, each lane adding its terms in the
// same order as the framework's loop does.
class OutputOversampler
{
public:
    // numStages 1 (2X) or 2 (4X), with the output stage's filter choices.
    explicit OutputOversampler (int numStages);

    // Sizes the buffers for blocks of up to maxSamples base-rate samples and
    // clears the state (message thread).
    void initProcessing (size_t maxSamples);

    // Clears the filters' state and the buffers without resizing (audio thread).
    void reset() noexcept;

    // Whole-sample delay of a round trip, in base-rate samples.
    float getLatencyInSamples() const noexcept { return uncompensatedLatency + fractionalDelay; }

    size_t getOversamplingFactor() const noexcept { return (size_t) 1 << stages.size(); }

    // Channels 0 and 1 of input, up to maxSamples samples, into the oversampled
    // buffer, which the returned block covers.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    // The oversampled buffer back into channels 0 and 1 of output.
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

private:
    struct Stage
    {
        // One direction's half-band filter: the even taps around the centre and the
        // centre tap, over a line of stereo frames (left, right).
        struct Filter
        {
            void design (float transitionWidth, float stopbandDb);

            std::vector<float> taps;   // fir[0], fir[2], ... below the centre
            float centre = 0.0f;       // fir[order / 2]
            int span = 0;              // frames in a window: (order / 2) + 1
            int order = 0;
        };

        Filter up, down;
        int oddDelay = 0;              // frames the down filter holds the odd inputs

        juce::AudioBuffer<float> buffer;   // this stage's oversampled output, planar
        std::vector<float> upLine, downLine, oddLine;   // interleaved histories plus a block
    };

    void upStage (Stage& stage, const float* left, const float* right, int numSamples) noexcept;
    void downStage (Stage& stage, float* left, float* right, int numSamples) noexcept;

    std::vector<Stage> stages;
    size_t maxBaseSamples = 0;
    float uncompensatedLatency = 0.0f;
    float fractionalDelay = 0.0f;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran> delay { 8 };
};

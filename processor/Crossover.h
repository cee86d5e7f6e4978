#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// Four-band Linkwitz-Riley split with all-pass phase matching, so that the
// four bands add up to an all-pass of the input.
class MultibandCrossover
{
public:
    static constexpr int numSections = 10;
    static constexpr int numChannels = 2;

    MultibandCrossover();

    // Prepares every section for the rate and two channels, clears their state,
    // then tunes to 120, 900 and 5200 Hz.
    void prepare (double newSampleRate);

    // Retunes all ten sections when any of the three frequencies differs from the
    // cached ones. Cutoffs are held below half the sample rate; the cache keeps
    // the requested values.
    void setCrossoverFrequencies (float f1, float f2, float f3);

    // Splits one sample of a channel (0 or 1) into the four bands.
    void split (int channel, float x, float (&bands)[4]) noexcept;

    // The cutoff a section is tuned to at the given rate.
    static float clampCutoff (float frequencyHz, double rate) noexcept;

    std::array<juce::dsp::LinkwitzRileyFilter<float>, numSections> sections;
    float cachedF1 = -1.0f, cachedF2 = -1.0f, cachedF3 = -1.0f;

private:
    void applyCutoffs (float f1, float f2, float f3);

    double sampleRate = 0.0;
};

#include "processor/dsp/Crossover.h"

#include <cmath>

namespace
{
    using LR = juce::dsp::LinkwitzRileyFilterType;

    constexpr LR sectionTypes[MultibandCrossover::numSections] = {
        LR::lowpass, LR::highpass,  // f1: bands 1 and 2 from the low half
        LR::lowpass, LR::highpass,  // f2: low and high half
        LR::lowpass, LR::highpass,  // f3: bands 3 and 4 from the high half
        LR::allpass, LR::allpass,   // f1: phase match of bands 3 and 4
        LR::allpass, LR::allpass    // f3: phase match of bands 1 and 2
    };
}

MultibandCrossover::MultibandCrossover() = default;

float MultibandCrossover::clampCutoff (float frequencyHz, double rate) noexcept
{
    // Just under Nyquist keeps tan (pi f / fs) finite; rates of 32 kHz and below
    // can otherwise meet "x3" at or above half the rate.
    const auto limit = (float) (rate * 0.49);
    return juce::jlimit (1.0f, juce::jmax (1.0f, limit), frequencyHz);
}

void MultibandCrossover::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const juce::dsp::ProcessSpec spec { newSampleRate, 512, (juce::uint32) numChannels };

    for (int i = 0; i < numSections; ++i)
    {
        auto& section = sections[(size_t) i];
        section.prepare (spec);
        section.setCutoffFrequency (clampCutoff (section.getCutoffFrequency(), newSampleRate));
    }

    for (int i = 0; i < numSections; ++i)
        sections[(size_t) i].setType (sectionTypes[i]);

    // The sections were tuned for their cutoffs at the previous rate; a cached
    // set must be recomputed at the new rate even when the early return below hits.
    if (cachedF1 > 0.0f)
        applyCutoffs (cachedF1, cachedF2, cachedF3);

    setCrossoverFrequencies (120.0f, 900.0f, 5200.0f);

    resetState();
    refreshInlineCoefficients();
}

void MultibandCrossover::resetState() noexcept
{
    for (auto& group : groups)
        for (int lane = 0; lane < 4; ++lane)
            group.s1[lane] = group.s2[lane] = 0.0f;
}

bool MultibandCrossover::isStateFinite() const noexcept
{
    // A sum is NaN or infinite when any term is (or when finite terms overflow,
    // which is as much a fault here).
    float sum = 0.0f;
    for (const auto& group : groups)
        for (int lane = 0; lane < 4; ++lane)
            sum += group.s1[lane] + group.s2[lane];
    return std::isfinite (sum);
}

void MultibandCrossover::refreshInlineCoefficients() noexcept
{
    // The section whose coefficients each lane of each group uses (see Crossover.h).
    static constexpr int laneSections[numGroups][4] = {
        { 2, 2, 2, 2 }, { 2, 2, 3, 3 }, { 0, 0, 4, 4 }, { 0, 0, 4, 4 },
        { 1, 1, 5, 5 }, { 8, 8, 6, 6 }, { 9, 9, 7, 7 }
    };

    // As juce::dsp::LinkwitzRileyFilter::update computes them, in the same types.
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    for (int i = 0; i < numGroups; ++i)
        for (int lane = 0; lane < 4; ++lane)
        {
            auto& grp = groups[(size_t) i];
            const float cutoff = sections[(size_t) laneSections[i][lane]].getCutoffFrequency();
            const float g = (float) std::tan (juce::MathConstants<double>::pi * cutoff / rate);
            grp.g[lane] = g;
            grp.k[lane] = R2 + g;
            grp.h[lane] = (float) (1.0 / (1.0 + R2 * g + g * g));
        }
}

void MultibandCrossover::setCrossoverFrequencies (float f1, float f2, float f3)
{
    if (f1 == cachedF1 && f2 == cachedF2 && f3 == cachedF3)
        return;

    cachedF1 = f1;
    cachedF2 = f2;
    cachedF3 = f3;
    applyCutoffs (f1, f2, f3);
}

void MultibandCrossover::applyCutoffs (float f1, float f2, float f3)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const float c1 = clampCutoff (f1, rate), c2 = clampCutoff (f2, rate), c3 = clampCutoff (f3, rate);
    const float cutoffs[numSections] = { c1, c1, c2, c2, c3, c3, c1, c1, c3, c3 };

    for (int i = 0; i < numSections; ++i)
        sections[(size_t) i].setCutoffFrequency (cutoffs[i]);

    refreshInlineCoefficients();
}

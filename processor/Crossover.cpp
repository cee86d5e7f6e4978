#include "Crossover.h"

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
}

void MultibandCrossover::split (int channel, float x, float (&bands)[4]) noexcept
{
    const float lo = sections[2].processSample (channel, x);
    const float hi = sections[3].processSample (channel, x);

    bands[0] = sections[8].processSample (channel, sections[0].processSample (channel, lo));
    bands[1] = sections[9].processSample (channel, sections[1].processSample (channel, lo));
    bands[2] = sections[6].processSample (channel, sections[4].processSample (channel, hi));
    bands[3] = sections[7].processSample (channel, sections[5].processSample (channel, hi));
}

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

    // Splits one sample of a channel (0 or 1) into the four bands. Inline, so the
    // band stage's per-sample loop runs it without calls.
    inline void split (int channel, float x, float (&bands)[4]) noexcept;

    // The cutoff a section is tuned to at the given rate.
    static float clampCutoff (float frequencyHz, double rate) noexcept;

    // Clears the filter state of every section, keeping the tuning.
    void resetState() noexcept;

    // False when any filter state is NaN or infinite.
    bool isStateFinite() const noexcept;

    std::array<juce::dsp::LinkwitzRileyFilter<float>, numSections> sections;
    float cachedF1 = -1.0f, cachedF2 = -1.0f, cachedF3 = -1.0f;

private:
    void applyCutoffs (float f1, float f2, float f3);

    // split runs the sections' arithmetic inlined and specialised by type, so the
    // per-sample path has no calls and no branch on the filter type. The framework
    // sections above hold the tuning; their coefficients are copied here (computed
    // exactly as they compute them) by prepare and setCrossoverFrequencies, and the
    // filter state lives here.
    struct InlineSection
    {
        float g = 0.0f, R2 = 0.0f, h = 0.0f;
        float s1[numChannels] {}, s2[numChannels] {}, s3[numChannels] {}, s4[numChannels] {};
    };

    void refreshInlineCoefficients() noexcept;

    std::array<InlineSection, numSections> inlineSections;
    double sampleRate = 0.0;
};

//==============================================================================
// The framework's Linkwitz-Riley TPT arithmetic, in the same order of operations.
namespace crossover_detail
{
    struct StageOut { float yH, yB, yL; };

    inline StageOut firstStage (float g, float R2, float h, float x, float& s1, float& s2) noexcept
    {
        const auto yH = (x - (R2 + g) * s1 - s2) * h;
        const auto yB = g * yH + s1;
        s1 = g * yH + yB;
        const auto yL = g * yB + s2;
        s2 = g * yB + yL;
        return { yH, yB, yL };
    }

    inline float secondStage (float g, float R2, float h, float x, float& s3, float& s4, bool lowpass) noexcept
    {
        const auto yH2 = (x - (R2 + g) * s3 - s4) * h;
        const auto yB2 = g * yH2 + s3;
        s3 = g * yH2 + yB2;
        const auto yL2 = g * yB2 + s4;
        s4 = g * yB2 + yL2;
        return lowpass ? yL2 : yH2;
    }
}

inline void MultibandCrossover::split (int channel, float x, float (&bands)[4]) noexcept
{
    using namespace crossover_detail;

    const auto lowpass = [channel] (InlineSection& s, float in) noexcept
    {
        const auto a = firstStage (s.g, s.R2, s.h, in, s.s1[channel], s.s2[channel]);
        return secondStage (s.g, s.R2, s.h, a.yL, s.s3[channel], s.s4[channel], true);
    };
    const auto highpass = [channel] (InlineSection& s, float in) noexcept
    {
        const auto a = firstStage (s.g, s.R2, s.h, in, s.s1[channel], s.s2[channel]);
        return secondStage (s.g, s.R2, s.h, a.yH, s.s3[channel], s.s4[channel], false);
    };
    const auto allpass = [channel] (InlineSection& s, float in) noexcept
    {
        const auto a = firstStage (s.g, s.R2, s.h, in, s.s1[channel], s.s2[channel]);
        return a.yL - s.R2 * a.yB + a.yH;
    };

    auto* sec = inlineSections.data();
    const float lo = lowpass (sec[2], x);
    const float hi = highpass (sec[3], x);

    bands[0] = allpass (sec[8], lowpass (sec[0], lo));
    bands[1] = allpass (sec[9], highpass (sec[1], lo));
    bands[2] = allpass (sec[6], lowpass (sec[4], hi));
    bands[3] = allpass (sec[7], highpass (sec[5], hi));
}

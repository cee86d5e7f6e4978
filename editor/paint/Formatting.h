#pragma once

#include <juce_graphics/juce_graphics.h>

// The texts and the few value-to-geometry rules of the section painters, kept
// apart from the drawing so they can be checked without painting.
//
// Numbers with decimals are written as juce::String writes a double with a fixed
// number of decimals (fixed notation, rounded to the nearest, a leading "-" for
// any negative value, so -0.04 with one decimal reads -0.0); whole numbers round
// halves away from zero.
namespace zvui
{
    // value with exactly `decimals` decimals.
    juce::String fixedDecimals (double value, int decimals);

    // value rounded to an integer, halves away from zero.
    juce::String wholeNumber (double value);

    //==========================================================================
    // Top bar.

    // "OVERSAMPLING 1X", "2X" or "4X" from the raw "os" value (truncated; out-of-range
    // values take the nearest choice).
    juce::String oversamplingReadoutText (float rawOs);

    // Latency in milliseconds: samples x 1000 / max (sample rate, 1), in double.
    double latencyMilliseconds (int latencySamples, double sampleRate) noexcept;

    // "LATENCIA 1.5 ms".
    juce::String latencyReadoutText (int latencySamples, double sampleRate);

    // Alpha byte of the listen button's dot while idle: pulses between 89 and 255
    // with a period of 2 pi / 5.5 seconds of tick time.
    juce::uint8 listenDotAlpha (double elapsedSeconds) noexcept;

    //==========================================================================
    // Spectrum display and band strip.

    // A crossover handle's plate: "1.0k" from 1000 Hz up, else "120 Hz".
    juce::String crossoverPlateText (float frequencyHz);

    // One end of a band range: "5.2k" from 1000 Hz up, else "120".
    juce::String bandEdgeText (float frequencyHz);

    // "5.2k–20.0k Hz" (an en dash between the two ends).
    juce::String bandRangeText (float lowHz, float highHz);

    // Attack or release of a band tag: two decimals below 10 ms, else one: "5.00 ms", "25.0 ms".
    juce::String bandTimeText (float milliseconds);

    // The level grid labels: the level as an integer ("0", "-18").
    juce::String levelGridText (int levelDb);

    // Band gain-reduction readout: "0.0 dB", or "−3.3 dB" (U+2212) above 0.05 dB.
    juce::String bandGainReductionText (float reductionDb);

    // Length of the band level bar, 0..1 of its track: -60 dB empty, 0 dB full.
    float bandLevelFraction (float levelDb) noexcept;

    // Position of the threshold mark, 0..1 along the level track.
    float thresholdMarkFraction (float thresholdDb, float thresholdOffsetDb) noexcept;

    // Length of the gain-reduction bar, 0..1 of its track; a range below 1 dB counts as 1.
    float gainReductionFraction (float reductionDb, float rangeDb) noexcept;

    //==========================================================================
    // Loudness panel.

    // Short-term loudness: one decimal above -69, else "--.-".
    juce::String shortTermLoudnessText (float lufs);

    // "integrado " + the integrated loudness as above.
    juce::String integratedLoudnessText (float lufs);

    // True peak: "--" at -99 or below; else "+" above 0, then one decimal.
    juce::String truePeakText (float truePeakDb);

    // Whether the true peak reads in the warning colour (above -0.05 dB).
    bool truePeakIsOver (float truePeakDb) noexcept;

    // "0.0 dB".
    juce::String plrText (float plrDb);

    // Correlation with two decimals.
    juce::String correlationText (float correlation);

    // The correlation bar: from the track's centre (1318) |c| x 82 to the right for
    // c >= 0, to the left below 0; (1236, 268, 164, 6) is the whole track.
    juce::Rectangle<float> correlationBarBounds (float correlation) noexcept;

    // "GAIN MATCH -3.2 dB".
    juce::String gainMatchText (float gainMatchDb);

    //==========================================================================
    // Output section.

    // The amount knob's value: the raw "zorvane" value rounded + "%".
    juce::String amountValueText (float rawAmount);

    // Whether the limiter readout shows: "tp" on and more than 0.1 dB of reduction.
    bool limiterReadoutVisible (bool truePeakOn, float limiterReductionDb) noexcept;

    // "LIMITADOR -2.4 dB".
    juce::String limiterReadoutText (float limiterReductionDb);

    //==========================================================================
    // Help line and value bubble.

    inline constexpr int numHelpTexts = 3;

    // Which help text shows: each stays 6 seconds, the cycle starts at 0.
    int helpTextIndex (double elapsedSeconds) noexcept;

    // Help text 0..2 (any other index wraps into that range).
    juce::String helpText (int index);

    // The version text at the bottom right: "v1.0.0".
    juce::String versionText();

    // The value bubble's box for a text of the given measured width, centred on
    // (u, v) and kept inside the 1440 x 900 surface.
    juce::Rectangle<float> valueBubbleBounds (float centreX, float centreY, float textWidth) noexcept;

    // A problem marker's box on the spectrum display (entry index from 0): placed
    // at the frequency's x - 60, at least at 142 and ending 8 inside the display.
    juce::Rectangle<float> problemMarkerBounds (float frequencyX, float textWidth, int index) noexcept;
}

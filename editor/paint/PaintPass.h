#pragma once

#include <juce_graphics/juce_graphics.h>

struct GainReductionHistory;

// What the paint pass draws itself besides the section painters: readout texts
// and the history graph's shapes (testable without painting).
namespace zvui
{
    // The input peak readout: the larger peak in dB with one decimal, floored at -60.
    juce::String peakReadoutText (float leftPeak, float rightPeak);

    // The largest-reduction readout: "-" and the largest of 0 and the reductions, one decimal.
    juce::String largestReductionText (const float (&shownReductionDb)[4]);

    // Scale legend row 0..3: "0", "-6", "-12", "-24".
    juce::String scaleLegendText (int row);

    // The two areas of the history graph in the inner area of the history strip,
    // oldest entry at the left: the input level rising from the bottom and the
    // gain reduction hanging from the top. The write count is read once.
    struct HistoryAreas
    {
        juce::Path level;
        juce::Path reduction;
    };

    HistoryAreas buildHistoryAreas (const GainReductionHistory&);
}

#include "editor/window/Content.h"

#include "editor/layout/Geometry.h"
#include "processor/ZorvaneProcessor.h"

namespace zvui
{
    Content::Content (ZorvaneProcessor& processorToUse)
        : processor (&processorToUse),
          assets (getSharedAssets())
    {
        setOpaque (true);
        setSize (1440, 900);

        const int restored = processor->uiState.getProperty ("sel", 1);
        selectedBand = juce::jlimit (0, 3, restored);
    }

    Content::~Content()
    {
        // An editor closed in the middle of a drag still ends the drag's host
        // gesture, so the host is never left with a begin that has no end.
        if (dragParamID.isNotEmpty())
            if (auto* parameter = processor->parameters.getParameter (dragParamID))
                parameter->endChangeGesture();
    }

    void Content::resized() {}

    void Content::tick (double dt)
    {
        elapsedSeconds += dt;

        // Spectra: the FFT runs only when new scope samples arrived; the display
        // points are mapped again on every tick once any data exists.
        if (analyser.pullSamples (processor->scopeFifo))
            analyser.mapToDisplayPoints (displayWidth, processor->currentSampleRate, -96.0f, 6.0f,
                                         inputSpectrum, outputSpectrum);

        // Band gain reduction for display: half-way to the meter on every tick.
        for (int b = 0; b < 4; ++b)
        {
            const auto meter = processor->meters.bandGainReductionDb[b].load (std::memory_order_relaxed);
            shownBandGainReduction[b] += (meter - shownBandGainReduction[b]) * 0.5f;
        }

        if (listening)
            stepListenAnalysis (dt);

        repaint();
    }
}

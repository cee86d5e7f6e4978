#include "editor/window/Content.h"

#include "editor/layout/Geometry.h"
#include "processor/ZorvaneProcessor.h"
#include "processor/state/XmlText.h"

#include <cmath>

namespace zvui
{
    Content::Content (ZorvaneProcessor& processorToUse)
        : processor (&processorToUse),
          assets (getSharedAssets())
    {
        setOpaque (true);
        setSize (1440, 900);

        // A loaded state holds "sel" as text; a value that is not a number keeps band 1.
        const auto restored = zv::numberFromVar (processor->uiState.getProperty ("sel"), 1.0);
        selectedBand = std::isnan (restored) ? 1 : (int) juce::jlimit (0.0, 3.0, restored);

        for (auto* parameter : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (auto* value = processor->parameters.getRawParameterValue (ranged->paramID))
                    parameterValues.push_back (value);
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

    void Content::tickHidden (double dt)
    {
        forgetShownPixels();

        // The listen analysis reads the spectra on every tick it counts.
        if (listening)
        {
            elapsedSeconds += dt;
            updateSpectra();
            followBandGainReduction();
            stepListenAnalysis (dt);
            return;
        }

        elapsedSeconds += dt;
        analyser.skipSamples (processor->scopeFifo);
        followBandGainReduction();
    }

    void Content::followBandGainReduction()
    {
        // Band gain reduction for display: half-way to the meter on every tick.
        for (int b = 0; b < 4; ++b)
        {
            const auto meter = processor->meters.bandGainReductionDb[b].load (std::memory_order_relaxed);
            shownBandGainReduction[b] += (meter - shownBandGainReduction[b]) * 0.5f;
        }
    }

    void Content::updateSpectra()
    {
        // The FFT runs only when new scope samples arrived, and the display points
        // are made again only when what they are made from moved (or they are
        // missing): in a long silence the tick does neither.
        const auto rate = processor->currentSampleRate;
        if (analyser.pullSamples (processor->scopeFifo)
            && (analyser.spectraMoved() || rate != mappedSampleRate || inputSpectrum.empty() || outputSpectrum.empty()))
        {
            analyser.mapToDisplayPoints (displayWidth, rate, -96.0f, 6.0f, inputSpectrum, outputSpectrum);
            mappedSampleRate = rate;
        }
    }

    void Content::tick (double dt)
    {
        elapsedSeconds += dt;
        updateSpectra();
        followBandGainReduction();

        if (listening)
            stepListenAnalysis (dt);

        requestRepaints();
    }
}

#include "editor/paint/Formatting.h"
#include "editor/paint/PainterSupport.h"
#include "editor/paint/Toolkit.h"

namespace zvui
{
    void Content::paintLoudnessPanel (juce::Graphics& g)
    {
        using namespace painter;

        const auto meters = drawnReadings();
        const auto left = juce::Justification::centredLeft;

        drawLabel (g, shortTermLoudnessText (meters.shortTermLufs), { 1238.0f, 116.0f, 166.0f, 36.0f },
                   mono (*this, 32.0f), Palette::textPrimary, left, 0.0f);
        drawLabel (g, integratedLoudnessText (meters.integratedLufs), { 1238.0f, 156.0f, 166.0f, 12.0f },
                   mono (*this, 10.0f), Palette::textMuted, left, 0.0f);

        const auto truePeak = meters.truePeakDb;
        drawLabel (g, truePeakText (truePeak), { 1234.0f, 206.0f, 76.0f, 20.0f }, mono (*this, 15.0f),
                   truePeakIsOver (truePeak) ? Palette::warning : Palette::textPrimary, left, 0.0f);
        drawLabel (g, plrText (meters.plrDb), { 1330.0f, 206.0f, 76.0f, 20.0f }, mono (*this, 15.0f),
                   Palette::textPrimary, left, 0.0f);

        // Phase correlation: number, track, centre tick, bar from the centre, scale.
        const auto correlation = meters.correlation;
        drawLabel (g, correlationText (correlation), { 1330.0f, 248.0f, 72.0f, 10.0f }, mono (*this, 10.0f),
                   Palette::textPrimary, juce::Justification::centredRight, 0.0f);

        g.setColour (Palette::panelOutline);
        g.fillRect (1236.0f, 268.0f, 164.0f, 6.0f);
        g.setColour (Palette::textDim);
        g.fillRect (1317.5f, 265.0f, 1.0f, 12.0f);
        g.setColour (correlation < 0.0f ? Palette::warning : Palette::textPrimary);
        g.fillRect (correlationBarBounds (correlation));

        const auto scaleFont = mono (*this, 8.5f);
        drawLabel (g, "-1", { 1236.0f, 280.0f, 30.0f, 10.0f }, scaleFont, Palette::textDim, left, 0.0f);
        drawLabel (g, "0", { 1303.0f, 280.0f, 30.0f, 10.0f }, scaleFont, Palette::textDim, juce::Justification::centred, 0.0f);
        drawLabel (g, "+1", { 1370.0f, 280.0f, 30.0f, 10.0f }, scaleFont, Palette::textDim,
                   juce::Justification::centredRight, 0.0f);

        // Analysis console: lit while listening or while problems are shown.
        g.setColour (listening || ! problems.empty() ? Palette::accentLight : Palette::textCaption);
        g.setFont (mono (*this, 10.5f));
        g.drawMultiLineText (getListenConsoleText(), 1236, 346, 168, juce::Justification::left, 0.0f);

        if (isOn (*this, "gainmatch"))
            drawLabel (g, gainMatchText (meters.gainMatchDb), { 1236.0f, 434.0f, 168.0f, 12.0f }, mono (*this, 9.0f),
                       Palette::textMuted, left, 0.0f);
    }
}

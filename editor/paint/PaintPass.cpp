#include "editor/paint/PaintPass.h"

#include "editor/window/Content.h"
#include "editor/layout/Geometry.h"
#include "editor/paint/Toolkit.h"
#include "processor/ZorvaneProcessor.h"

#include <cmath>

namespace zvui
{
namespace
{
    constexpr float gainReductionBarSpan = meterSpanBottom - meterSpanTop;   // 24 dB reach the bottom
    constexpr float gainReductionBarRangeDb = 24.0f;
    constexpr float historyReductionRangeDb = 12.0f;

    juce::Font mono (const Assets* assets, float height)
    {
        return assets != nullptr ? assets->monoFont (height) : juce::Font (juce::FontOptions().withHeight (height));
    }
}

juce::String peakReadoutText (float leftPeak, float rightPeak)
{
    return juce::String (meterDb (juce::jmax (leftPeak, rightPeak)), 1);
}

juce::String largestReductionText (const float (&shownReductionDb)[4])
{
    auto largest = 0.0f;

    for (auto reduction : shownReductionDb)
        largest = juce::jmax (largest, reduction);

    return "-" + juce::String (largest, 1);
}

juce::String scaleLegendText (int row)
{
    static constexpr int values[] = { 0, 6, 12, 24 };
    const auto value = values[juce::jlimit (0, 3, row)];
    return value == 0 ? juce::String ("0") : "-" + juce::String (value);
}

HistoryAreas buildHistoryAreas (const GainReductionHistory& history)
{
    constexpr int slots = GainReductionHistory::numSlots;

    const auto strip = historyStripBounds();
    const auto x0 = strip.getX() + 1.0f;
    const auto y0 = strip.getY() + 1.0f;
    const auto w = strip.getWidth() - 2.0f;
    const auto h = strip.getHeight() - 2.0f;
    const auto depth = h - 4.0f;
    const auto bottom = y0 + h;

    const auto count = (juce::int64) history.writeCount.load (std::memory_order_acquire);

    HistoryAreas areas;
    areas.level.preallocateSpace (3 * (slots + 3));
    areas.reduction.preallocateSpace (3 * (slots + 3));
    areas.level.startNewSubPath (x0, bottom);
    areas.reduction.startNewSubPath (x0, y0);

    for (int i = 0; i < slots; ++i)
    {
        auto slot = (int) ((count + i) % slots);
        if (slot < 0)
            slot += slots;

        const auto x = x0 + (float) i * w / (float) (slots - 1);
        const auto level = history.inputLevel[slot].load (std::memory_order_relaxed);
        const auto reduction = history.gainReductionDb[slot].load (std::memory_order_relaxed);

        areas.level.lineTo (x, bottom - juce::jlimit (0.0f, 1.0f, (meterDb (level) + 60.0f) / 60.0f) * depth);
        areas.reduction.lineTo (x, y0 + juce::jlimit (0.0f, 1.0f, reduction / historyReductionRangeDb) * depth);
    }

    areas.level.lineTo (x0 + w, bottom);
    areas.level.closeSubPath();
    areas.reduction.lineTo (x0 + w, y0);
    areas.reduction.closeSubPath();
    return areas;
}

//==============================================================================
void Content::paintAll (juce::Graphics& g)
{
    // Steps that draw nothing inside the clip are left out; the order stays.
    const auto touches = [&g] (juce::Rectangle<float> area)
    {
        return g.clipRegionIntersects (area.getSmallestIntegerContainer());
    };

    drawCachedStaticLayer (g);

    if (touches ({ 0.0f, 0.0f, 1440.0f, 80.0f }))
        paintTopBar (g);
    if (touches (paintPartArea (MeterColumn)))
        paintMeterColumn (g);
    if (touches (paintPartArea (SpectrumPart)))
        paintSpectrumDisplay (g);
    if (touches (paintPartArea (HistoryPart)))
        paintHistory (g);
    if (touches (loudnessColumnBounds().expanded (2.0f)))
        paintLoudnessPanel (g);
    if (touches (sectionLayerAreas()[BandStripLayer].expanded (2.0f)))
        paintBandStrip (g);
    if (touches (sectionLayerAreas()[OutputSectionLayer].expanded (2.0f)))
        paintOutputSection (g);
    if (touches (paintPartArea (HelpLine)))
        paintHelp (g);
    paintValueBubble (g);
}

void Content::paintMeterColumn (juce::Graphics& g)
{
    const auto* shared = assets.get();
    const auto readings = drawnReadings();
    const float peaks[2] = { readings.inputPeak[0], readings.inputPeak[1] };
    for (int channel = 0; channel < 2; ++channel)
        paintMeterBar (g, inputMeterBarX (channel), inputMeterBarWidth, peaks[channel], Palette::textPrimary,
                       juce::Colour (0xff3b3a44));

    // Band gain-reduction bars hang from the top of the well.
    for (int band = 0; band < 4; ++band)
    {
        const auto v = juce::jlimit (0.0f, 1.0f, shownBandGainReduction[band] / gainReductionBarRangeDb);
        g.setColour (Palette::bandColours[band]);
        g.fillRect (juce::Rectangle<float> (gainReductionBarX (band), meterSpanTop, gainReductionBarWidth,
                                            v * gainReductionBarSpan));
    }

    drawLabel (g, peakReadoutText (peaks[0], peaks[1]), peakReadoutBounds(), mono (shared, 9.5f),
               Palette::textPrimary, juce::Justification::centred, 0.0f);
    drawLabel (g, largestReductionText (shownBandGainReduction), largestReductionReadoutBounds(), mono (shared, 9.5f),
               Palette::accentLight, juce::Justification::centred, 0.0f);

    for (int row = 0; row < 4; ++row)
        drawLabel (g, scaleLegendText (row), scaleLegendRowBounds (row), mono (shared, 8.5f), Palette::textDim,
                   juce::Justification::centred, 0.0f);
}

void Content::paintHistory (juce::Graphics& g)
{
    const auto areas = buildHistoryAreas (processor->history);

    // Held to the strip: the rasteriser can leave faint traces of a nearly flat edge
    // a few pixels past the areas' ends.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (historyStripBounds().getSmallestIntegerContainer());

    g.setColour (juce::Colour (0xcc3b3a44));
    g.fillPath (areas.level);
    g.setColour (withOpacity (Palette::accentPink, 0.55f));
    g.fillPath (areas.reduction);
}
}

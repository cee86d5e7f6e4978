// Which parts of the window a tick repaints: each moving part keeps a key of what
// it shows, and only parts whose key changed since the window last painted them
// are asked for. A key holds the values its painters draw from, turned into what
// reaches the pixels (texts, clamped bar lengths, curve points), so that values
// that no longer change the picture (meters below their floor) ask for nothing.

#include "editor/window/Content.h"

#include "editor/layout/Geometry.h"
#include "editor/paint/Formatting.h"
#include "editor/paint/PaintPass.h"
#include "editor/paint/PainterSupport.h"
#include "editor/paint/Toolkit.h"
#include "processor/ZorvaneProcessor.h"

#include <cstring>

namespace zvui
{
namespace
{
    constexpr float areaMargin = 2.0f;

    float relaxed (const std::atomic<float>& value) noexcept
    {
        return value.load (std::memory_order_relaxed);
    }

    // Whether the clip holds any pixel of a design area. The framework answers
    // clipRegionIntersects under a scaling transform for the clip's bounding box;
    // clipping to the area tests the clip's own rectangles.
    bool clipHolds (juce::Graphics& g, juce::Rectangle<int> area)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        return g.reduceClipRegion (area);
    }
}

void Content::PaintKey::add (float value)
{
    juce::uint32 word;
    std::memcpy (&word, &value, sizeof (word));
    words.push_back (word);
}

void Content::PaintKey::add (const juce::String& text)
{
    words.push_back ((juce::uint32) text.length());
    for (auto c : text)
        words.push_back ((juce::uint32) c);
}

juce::Rectangle<float> Content::paintPartArea (int part)
{
    switch (part)
    {
        case MeterColumn:     return { 28.0f, 112.0f, 90.0f, 302.0f };
        case SpectrumPart:    return spectrumDisplayBounds().expanded (1.0f);
        case HistoryPart:     return historyStripBounds().expanded (1.0f);
        // The loudness panel's readouts, each in its own place (LoudnessPanelPainter.cpp).
        case ShortTermReadout:   return juce::Rectangle<float> (1238.0f, 116.0f, 166.0f, 36.0f).expanded (areaMargin);
        case IntegratedReadout:  return juce::Rectangle<float> (1238.0f, 156.0f, 166.0f, 12.0f).expanded (areaMargin);
        case TruePeakReadout:    return juce::Rectangle<float> (1234.0f, 206.0f, 76.0f, 20.0f).expanded (areaMargin);
        case PlrReadout:         return juce::Rectangle<float> (1330.0f, 206.0f, 76.0f, 20.0f).expanded (areaMargin);
        case CorrelationMeter:   return juce::Rectangle<float> (1234.0f, 246.0f, 172.0f, 32.0f);
        case AnalysisConsole:    return { 1230.0f, 326.0f, 182.0f, 96.0f };
        case GainMatchReadout:   return juce::Rectangle<float> (1236.0f, 434.0f, 168.0f, 12.0f).expanded (areaMargin);
        case BandMeters:      return { 76.0f, 738.0f, 856.0f, 46.0f };
        case LimiterReadout:  return juce::Rectangle<float> (1100.0f, 724.0f, 150.0f, 12.0f).expanded (areaMargin);
        case ListenDot:
        {
            const auto r = listenButtonBounds();
            return juce::Rectangle<float> (r.getX() + 14.0f, r.getCentreY() - 3.5f, 7.0f, 7.0f).expanded (areaMargin);
        }
        case SavedToast:      return juce::Rectangle<float> (475.0f, 62.0f, 233.0f, 10.0f).expanded (areaMargin);
        case HelpLine:        return juce::Rectangle<float> (439.0f, 867.0f, 984.0f, 18.0f).expanded (areaMargin);
        case Controls:
        default:              return { 0.0f, 0.0f, 1440.0f, 900.0f };
    }
}

Content::MeterReadings Content::readMeters() const
{
    const auto& m = processor->meters;
    MeterReadings r;
    for (int c = 0; c < 2; ++c)
        r.inputPeak[c] = relaxed (m.inputPeak[c]);
    for (int b = 0; b < 4; ++b)
        r.bandLevelDb[b] = relaxed (m.bandLevelDb[b]);
    r.limiterGainReductionDb = relaxed (m.limiterGainReductionDb);
    r.shortTermLufs = relaxed (m.shortTermLufs);
    r.integratedLufs = relaxed (m.integratedLufs);
    r.truePeakDb = relaxed (m.truePeakDb);
    r.plrDb = relaxed (m.plrDb);
    r.correlation = relaxed (m.correlation);
    r.gainMatchDb = relaxed (m.gainMatchDb);
    return r;
}

void Content::computePaintKeys (const MeterReadings& readings, std::array<PaintKey, numPaintParts>& keys,
                                bool controlsOnly) const
{
    PartSet parts;
    parts.fill (! controlsOnly);
    parts[Controls] = true;
    computePaintKeys (readings, keys, parts);
}

void Content::computePaintKeys (const MeterReadings& readings, std::array<PaintKey, numPaintParts>& keys,
                                const PartSet& parts) const
{
    for (auto& key : keys)
        key.clear();

    const auto rawValue = [this] (const char* id)
    {
        const auto* value = processor->parameters.getRawParameterValue (id);
        return value != nullptr ? relaxed (*value) : 0.0f;
    };

    // Everything that only the state and the pointer change: any change repaints the whole window.
    if (parts[Controls])
    {
        auto& key = keys[Controls];
        for (const auto* value : parameterValues)
            key.add (relaxed (*value));

        key.add (selectedBand);
        key.add (hoverCode);
        key.add (dragCode);
        key.add (listening ? 1 : 0);
        key.add (analysisDone ? 1 : 0);
        key.add ((int) problems.size());
        for (const auto& problem : problems)
        {
            key.add (problem.frequency);
            key.add (problem.band);
            key.add (problem.name);
            key.add (problem.action);
        }

        key.add (processor->undoManager.canUndo() ? 1 : 0);
        key.add (processor->undoManager.canRedo() ? 1 : 0);
        key.add (processor->activeAbSlot);
        key.add (processor->presetManager != nullptr ? processor->presetManager->currentName : juce::String());
        key.add (processor->getLatencySamples());
        key.add ((float) processor->currentSampleRate);
        key.add (processor->sidechainActive.load (std::memory_order_relaxed) ? 1 : 0);
    }

    // Input meters, band gain-reduction bars and their readouts.
    if (parts[MeterColumn])
    {
        auto& key = keys[MeterColumn];
        key.add (meterBarHeight (readings.inputPeak[0]));
        key.add (meterBarHeight (readings.inputPeak[1]));
        key.add (peakReadoutText (readings.inputPeak[0], readings.inputPeak[1]));
        for (auto reduction : shownBandGainReduction)
            key.add (juce::jlimit (0.0f, 1.0f, reduction / 24.0f));
        key.add (largestReductionText (shownBandGainReduction));
    }

    // The spectrum display's moving parts, in sections that each begin with their
    // length: the input and output points, the response curve's heights, the band
    // handles' heights (the curve follows the shown gain reduction), the live
    // reduction zones and the listen progress.
    if (parts[SpectrumPart])
    {
        auto& key = keys[SpectrumPart];
        const auto section = [&key] (const float* values, size_t n)
        {
            key.add ((int) n);
            for (size_t i = 0; i < n; ++i)
                key.add (values[i]);
        };

        section (inputSpectrum.data(), inputSpectrum.size());
        section (outputSpectrum.data(), outputSpectrum.size());

        float curve[responsePoints], handles[4], zones[4];
        {
            float frequencies[responsePoints];
            for (int i = 0; i < responsePoints; ++i)
                frequencies[i] = xToFreq (responsePointX (i));
            responseAt (frequencies, curve, responsePoints);
            for (auto& y : curve)
                y = gainToY (y);
        }
        const auto edges = bandEdges (*this);
        for (int b = 0; b < 4; ++b)
        {
            handles[b] = bandGainHandleCentre (*this, edges, b).y;
            const auto h = juce::jmax (shownBandGainReduction[b], 0.0f) * 7.0f;
            zones[b] = h > 0.5f ? h : 0.0f;
        }

        section (curve, responsePoints);
        section (handles, 4);
        section (zones, 4);
        const auto progress = listening ? (float) listenSeconds : -1.0f;
        section (&progress, 1);
    }

    // History graph: the points of both areas.
    if (parts[HistoryPart])
    {
        auto& key = keys[HistoryPart];
        const auto areas = buildHistoryAreas (processor->history);
        for (const auto* path : { &areas.level, &areas.reduction })
        {
            const auto bounds = path->getBounds();
            key.add (bounds.getY());
            key.add (bounds.getBottom());
            for (juce::Path::Iterator i (*path); i.next();)
                key.add (i.y1);
        }
    }

    // Loudness panel texts, the correlation meter and the analysis console.
    if (parts[ShortTermReadout])
        keys[ShortTermReadout].add (shortTermLoudnessText (readings.shortTermLufs));
    if (parts[IntegratedReadout])
        keys[IntegratedReadout].add (integratedLoudnessText (readings.integratedLufs));
    if (parts[TruePeakReadout])
    {
        keys[TruePeakReadout].add (truePeakText (readings.truePeakDb));
        keys[TruePeakReadout].add (truePeakIsOver (readings.truePeakDb) ? 1 : 0);
    }
    if (parts[PlrReadout])
        keys[PlrReadout].add (plrText (readings.plrDb));
    if (parts[CorrelationMeter])
    {
        auto& key = keys[CorrelationMeter];
        key.add (correlationText (readings.correlation));
        key.add (readings.correlation < 0.0f ? 1 : 0);
        const auto bar = correlationBarBounds (readings.correlation);
        key.add (bar.getX());
        key.add (bar.getWidth());
    }
    if (parts[AnalysisConsole])
        keys[AnalysisConsole].add (getListenConsoleText());
    if (parts[GainMatchReadout])
        keys[GainMatchReadout].add (rawValue ("gainmatch") > 0.5f ? gainMatchText (readings.gainMatchDb) : juce::String());

    // Band level and gain-reduction meters of the band strip.
    if (parts[BandMeters])
    {
        auto& key = keys[BandMeters];
        for (int b = 0; b < 4; ++b)
        {
            key.add (bandLevelFraction (readings.bandLevelDb[b]));
            key.add (gainReductionFraction (shownBandGainReduction[b], rawValue (painter::bandID (b, painter::word::range).toRawUTF8())));
            key.add (bandGainReductionText (shownBandGainReduction[b]));
        }
    }

    if (parts[LimiterReadout])
    {
        auto& key = keys[LimiterReadout];
        const auto visible = limiterReadoutVisible (rawValue ("tp") > 0.5f, readings.limiterGainReductionDb);
        key.add (visible ? limiterReadoutText (readings.limiterGainReductionDb) : juce::String());
    }

    if (parts[ListenDot])
        keys[ListenDot].add (listening ? 255 : (int) listenDotAlpha (elapsedSeconds));
    if (parts[SavedToast])
        keys[SavedToast].add (juce::Time::getMillisecondCounter() < savedToastUntilMs ? 1 : 0);
    if (parts[HelpLine])
        keys[HelpLine].add (helpTextIndex (elapsedSeconds));
}

void Content::requestRepaints()
{
    computePaintKeys (readMeters(), currentKeys);
    lastRepaintAreas.clear();

    if (currentKeys[Controls] != shownKeys[Controls])
    {
        requested.fill (true);
        bubbleRequested = true;
        lastRepaintAreas.push_back (getLocalBounds().toFloat());
        repaint();
        return;
    }

    for (int part = Controls + 1; part < numPaintParts; ++part)
    {
        if (currentKeys[(size_t) part] == shownKeys[(size_t) part])
            continue;

        requested[(size_t) part] = true;

        const auto area = paintPartArea (part);
        lastRepaintAreas.push_back (area);
        repaint (area.getSmallestIntegerContainer());
    }

    // The bubble follows the pointer and the value. It lies over whatever is under it,
    // and a clip that cuts through the curves and strokes of the spectrum display can
    // round their edges apart from a whole paint; it is rare, so the whole window goes.
    const auto bubble = valueBubble();
    if (! bubbleShownValid || bubble.text != shownBubbleText || bubble.box != shownBubbleBox)
    {
        requested.fill (true);
        bubbleRequested = true;
        lastRepaintAreas.clear();
        lastRepaintAreas.push_back (getLocalBounds().toFloat());
        repaint();
    }
}

void Content::forgetShownPixels()
{
    for (auto& key : shownKeys)
        key.valid = false;

    bubbleShownValid = false;
}

void Content::paint (juce::Graphics& g)
{
    // What this paint shows becomes what the window shows, for the parts that were
    // asked for as a whole; a part painted only in pieces (an exposed corner) with
    // other values than the window shows is asked for again on the next tick; pieces
    // painted from the values already shown change no pixel.
    paintReadings = readMeters();
    PartSet painted;
    for (int part = 0; part < numPaintParts; ++part)
        painted[(size_t) part] = clipHolds (g, paintPartArea (part).getSmallestIntegerContainer());

    std::array<PaintKey, numPaintParts> painting;
    computePaintKeys (paintReadings, painting, painted);

    for (int part = 0; part < numPaintParts; ++part)
    {
        const auto p = (size_t) part;
        if (! painted[p])
            continue;

        if (requested[p])
            shownKeys[p] = std::move (painting[p]);
        else if (part != Controls && painting[p] != shownKeys[p])
            shownKeys[p].valid = false;
    }

    const auto bubble = valueBubble();
    if (bubbleRequested)
    {
        shownBubbleText = bubble.text;
        shownBubbleBox = bubble.box;
        bubbleShownValid = true;
    }
    else if (! bubble.box.isEmpty() && g.clipRegionIntersects (bubble.box.getSmallestIntegerContainer()))
    {
        bubbleShownValid = false;
    }

    requested.fill (false);
    bubbleRequested = false;

    partsInPaint = painted;
    insidePaint = true;
    paintAll (g);
    insidePaint = false;

    // A parameter moved by the host while painting: the window holds both values.
    std::array<PaintKey, numPaintParts> after;
    computePaintKeys (paintReadings, after, true);
    if (after[Controls] != shownKeys[Controls])
        shownKeys[Controls].valid = false;
}
}

#include "editor/painters/BandStripPainter.h"

#include "editor/paint/Formatting.h"
#include "editor/layout/Geometry.h"
#include "editor/paint/PainterSupport.h"
#include "editor/paint/Toolkit.h"

#include <cmath>

namespace zvui
{
    float knobAngle (float value) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, value) * 4.712389f - 2.3561945f;
    }

    void drawKnobArc (juce::Graphics& g, juce::Point<float> centre, float radius, float value,
                      juce::Colour colour, bool bipolar, float thickness)
    {
        const auto a = knobAngle (value);
        const auto from = bipolar ? juce::jmin (a, 0.0f) : -2.3561945f;
        const auto to = bipolar ? juce::jmax (a, 0.0f) : a;

        if (! (to > from))
            return;   // the value sits at the arc's start: nothing to see

        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);

        g.setColour (colour.withAlpha ((juce::uint8) 0x40));
        g.strokePath (arc, juce::PathStrokeType (thickness + 2.5f, juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));
    }

    namespace
    {
        const char* const modeLabels[3] = { "COMP", "EXPAND", "EQ DIN" };
        const char* const toggleLabels[3] = { "SOLO", "MUTE", "SC" };

        const juce::Colour selectedFrameColour { 0xff8a8494 };
        const juce::Colour levelBarColour { 0xb2f4f4f6 };
    }

    void Content::paintBandStrip (juce::Graphics& g)
    {
        using namespace painter;

        // What the parts that follow only parameters and the pointer read.
        std::vector<float> key;
        key.reserve (zv::numBands * zv::paramsPerBand + 7);
        for (int b = 0; b < zv::numBands; ++b)
            for (int w = 0; w < zv::paramsPerBand; ++w)
                key.push_back (raw (*this, bandID (b, w)));
        for (const auto* id : { "x1", "x2", "x3" })
            key.push_back (raw (*this, id));
        key.push_back ((float) selectedBand);
        key.push_back ((float) hoverCode);
        key.push_back ((float) dragCode);
        key.push_back (processor->sidechainActive.load (std::memory_order_relaxed) ? 1.0f : 0.0f);

        // The columns with a unit to spare: the selected frame's stroke reaches just past them.
        drawThroughSectionLayer (g, bandStripLayer, staticLayer, staticLayerScale, sectionLayerAreas()[BandStripLayer],
                                 std::move (key), [this] (juce::Graphics& layer) { paintBandControls (layer); });

        paintBandMeters (g);
    }

    void Content::paintBandControls (juce::Graphics& g)
    {
        using namespace painter;

        const auto edges = bandEdges (*this);
        const bool sidechainArrives = processor->sidechainActive.load (std::memory_order_relaxed);
        const auto hoveredToggleOutline = Palette::controlOutline.brighter (0.4f);

        for (int b = 0; b < 4; ++b)
        {
            const auto column = bandColumnBounds (b);
            const auto left = column.getX() + 10.0f;
            const auto right = column.getRight();
            const auto bandColour = Palette::bandColours[b];

            // Selected frame.
            if (b == selectedBand)
            {
                g.setColour (selectedFrameColour);
                g.drawRoundedRectangle (column.reduced (0.5f), 8.0f, 1.2f);
            }

            // Frequency range.
            drawLabel (g, bandRangeText (edges[(size_t) b], edges[(size_t) b + 1]),
                       { right - 110.0f, 498.0f, 100.0f, 18.0f }, mono (*this, 9.5f),
                       Palette::textSecondary, juce::Justification::centredRight, 0.0f);

            // Mode buttons.
            const auto mode = (int) raw (*this, bandID (b, word::mode));
            for (int m = 0; m < 3; ++m)
                drawPillButton (g, bandModeButtonBounds (b, m), modeLabels[m], mode == m,
                                isHovered (*this, HitCode::bandMode (b, m)), 8.5f);

            // Knobs: arc, pointer, value text.
            for (int k = 0; k < 6; ++k)
            {
                const auto& id = bandID (b, k);   // the six knob words lead the band's IDs
                const auto centre = bandKnobCentre (b, k);
                const auto v = normalised (*this, id);
                const auto arcColour = isHoveredOrDragged (*this, HitCode::bandKnob (b, k)) ? bandColour.brighter (0.3f)
                                                                                            : bandColour;

                drawKnobArc (g, centre, 22.0f, v, arcColour, k == 5, 2.2f);

                const auto a = knobAngle (v);
                const juce::Point<float> d (std::sin (a) * 18.0f, -std::cos (a) * 18.0f);
                g.setColour (Palette::textPrimary);
                g.drawLine ({ centre + d * 0.25f, centre + d * 0.8f }, 2.0f);

                drawLabel (g, valueText (*this, id), { centre.x - 36.0f, centre.y + 28.0f, 72.0f, 13.0f },
                           mono (*this, 10.5f), Palette::textPrimary, juce::Justification::centred, 0.0f);
            }

            // SOLO, MUTE, SC.
            for (int j = 0; j < 3; ++j)
            {
                const auto bounds = bandToggleBounds (b, j);
                const bool on = raw (*this, bandID (b, word::solo + j)) > 0.5f;
                const bool hovered = isHovered (*this, HitCode::bandToggle (b, j));

                g.setColour (on ? (j == 1 ? Palette::warning : Palette::textPrimary) : Palette::trough);
                g.fillRoundedRectangle (bounds, 4.0f);

                if (! on)
                {
                    g.setColour (hovered ? hoveredToggleOutline : Palette::outline);
                    g.drawRoundedRectangle (insetOutline (bounds), 4.0f, 1.0f);
                }

                const auto labelColour = on ? Palette::trough
                                            : (hovered ? Palette::textSecondary : Palette::textSecondary.withAlpha ((juce::uint8) 0xd9));
                drawLabel (g, toggleLabels[j], bounds, medium (*this, 9.0f), labelColour,
                           juce::Justification::centred, 0.14f);
            }

            // The band listens to a sidechain that does not arrive.
            if (raw (*this, bandID (b, word::sc)) > 0.5f && ! sidechainArrives)
                drawLabel (g, "SC: conecta un sidechain", { left, 784.0f, 195.5f, 12.0f }, medium (*this, 8.0f),
                           Palette::caution, juce::Justification::centred, 0.1f);
        }
    }

    void Content::paintBandMeters (juce::Graphics& g)
    {
        using namespace painter;

        const auto offset = thresholdOffset();
        const auto readings = drawnReadings();

        for (int b = 0; b < 4; ++b)
        {
            const auto column = bandColumnBounds (b);
            const auto right = column.getRight();
            const auto barsLeft = column.getX() + 48.0f;
            const auto bandColour = Palette::bandColours[b];

            // Level meter with the threshold mark.
            const auto level = readings.bandLevelDb[b];
            g.setColour (Palette::trough);
            g.fillRect (barsLeft, 744.0f, 157.5f, 6.0f);
            g.setColour (levelBarColour);
            g.fillRect (barsLeft, 744.0f, bandLevelFraction (level) * 157.5f, 6.0f);

            const auto mark = thresholdMarkFraction (raw (*this, bandID (b, word::thr)), offset);
            g.setColour (bandColour);
            g.fillRect (barsLeft + mark * 157.5f - 0.75f, 741.0f, 1.5f, 12.0f);

            // Gain reduction: the bar grows leftwards from the track's right end.
            const auto reduction = shownBandGainReduction[b];
            const auto width = gainReductionFraction (reduction, raw (*this, bandID (b, word::range))) * 99.5f;
            g.setColour (Palette::trough);
            g.fillRect (barsLeft, 770.0f, 99.5f, 6.0f);
            g.setColour (bandColour);
            g.fillRect (barsLeft + 99.5f - width, 770.0f, width, 6.0f);

            drawLabel (g, bandGainReductionText (reduction), { right - 64.0f, 765.0f, 54.0f, 16.0f },
                       mono (*this, 10.0f), Palette::textPrimary, juce::Justification::centredRight, 0.0f);
        }
    }
}

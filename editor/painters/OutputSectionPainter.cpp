#include "editor/painters/BandStripPainter.h"
#include "editor/paint/Formatting.h"
#include "editor/layout/Geometry.h"
#include "editor/paint/PainterSupport.h"
#include "editor/paint/Toolkit.h"

#include <cmath>

namespace zvui
{
    namespace
    {
        const char* const selectorLabels[3][3] = {
            { "LIMPIO", "ANAL\xc3\x93G", "AGRESIVO" },
            { "L/R", "MID", "SIDE" },
            { "1X", "2X", "4X" },
        };

        const char* const toggleLabels[4] = { "TRUE PEAK", "DELTA", "GAIN MATCH", "DITHER" };
    }

    void Content::paintOutputSection (juce::Graphics& g)
    {
        using namespace painter;

        // What the parts that follow only parameters and the pointer read.
        std::vector<float> key;
        for (const auto* id : { "in", "mix", "out", "ceiling", "zorvane", "character", "stereo", "os",
                                "tp", "delta", "gainmatch", "dither" })
            key.push_back (raw (*this, id));
        key.push_back ((float) hoverCode);
        key.push_back ((float) dragCode);

        // The output panel with a unit to spare on every side.
        drawThroughSectionLayer (g, outputSectionLayer, staticLayer, staticLayerScale, sectionLayerAreas()[OutputSectionLayer],
                                 std::move (key), [this] (juce::Graphics& layer) { paintOutputControls (layer); });

        // Limiter gain reduction, while the limiter is on and working.
        const auto limiterReduction = drawnReadings().limiterGainReductionDb;
        if (limiterReadoutVisible (isOn (*this, "tp"), limiterReduction))
            drawLabel (g, limiterReadoutText (limiterReduction), { 1100.0f, 724.0f, 150.0f, 12.0f }, mono (*this, 9.0f),
                       Palette::accentPink, juce::Justification::centred, 0.0f);
    }

    void Content::paintOutputControls (juce::Graphics& g)
    {
        using namespace painter;

        // Small knobs: input, mix, output, ceiling ("in" and "out" are bipolar).
        for (int code = HitCode::InputKnob; code <= HitCode::CeilingKnob; ++code)
        {
            const auto knob = knobInfoForCode (code);
            const auto centre = knob.centre();
            const auto v = normalised (*this, knob.paramID);
            const bool bipolar = code == HitCode::InputKnob || code == HitCode::OutputKnob;

            drawKnobArc (g, centre, knob.radius - 1.0f, v,
                         isHoveredOrDragged (*this, code) ? Palette::textPrimary : Palette::accentLight,
                         bipolar, 2.2f);

            const auto a = knobAngle (v);
            const auto reach = knob.radius - 8.0f;
            const juce::Point<float> d (std::sin (a) * reach, -std::cos (a) * reach);
            g.setColour (Palette::textPrimary);
            g.drawLine ({ centre + d * 0.25f, centre + d * 0.8f }, 2.2f);

            drawLabel (g, valueText (*this, knob.paramID), { centre.x - 50.0f, centre.y + 35.0f, 100.0f, 13.0f },
                       mono (*this, 11.0f), Palette::textPrimary, juce::Justification::centred, 0.0f);
        }

        // Amount knob: gradient arc with a glow, dark pointer, percentage.
        {
            const auto knob = knobInfoForCode (HitCode::AmountKnob);
            const auto centre = knob.centre();
            const auto v = normalised (*this, knob.paramID);
            const auto a = v * 4.712389f - 2.3561945f;

            if (a > -2.3561945f)
            {
                juce::Path arc;
                arc.addCentredArc (centre.x, centre.y, 73.0f, 73.0f, 0.0f, -2.3561945f, a, true);

                const auto gradient = Palette::accentGradient ({ 1115.0f, 644.0f }, { 1235.0f, 524.0f });

                juce::Path glow;
                juce::PathStrokeType (9.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
                    .createStrokedPath (glow, arc);
                g.setGradientFill (gradient);
                g.setOpacity (0.25f);
                g.fillPath (glow);
                g.setOpacity (1.0f);

                g.setGradientFill (gradient);
                g.strokePath (arc, juce::PathStrokeType (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            }

            const juce::Point<float> d (std::sin (a) * 62.0f, -std::cos (a) * 62.0f);
            g.setColour (Palette::trough);
            g.drawLine ({ centre + d * 0.35f, centre + d * 0.85f }, 6.0f);

            drawLabel (g, amountValueText (raw (*this, knob.paramID)), { 1149.0f, 692.0f, 52.0f, 24.0f },
                       mono (*this, 12.0f), Palette::accentLight, juce::Justification::centred, 0.0f);
        }

        // Amount - and + buttons.
        {
            const struct { int code; juce::Rectangle<float> bounds; juce::String label; } buttons[] = {
                { HitCode::AmountDown, amountDownBounds(), juce::String::charToString ((juce::juce_wchar) 0x2212) },
                { HitCode::AmountUp, amountUpBounds(), "+" },
            };

            for (const auto& button : buttons)
            {
                g.setColour (Palette::buttonFace);
                g.fillRoundedRectangle (button.bounds, 5.0f);
                g.setColour (isHovered (*this, button.code) ? Palette::controlOutline.brighter (0.5f) : Palette::controlOutline);
                g.drawRoundedRectangle (insetOutline (button.bounds), 5.0f, 1.0f);
                drawLabel (g, button.label, button.bounds, medium (*this, 14.0f), Palette::textPrimary,
                           juce::Justification::centred, 0.0f);
            }
        }

        // Selectors: character, stereo mode, oversampling.
        for (int s = 0; s < 3; ++s)
        {
            const auto chosen = (int) raw (*this, outputSelectorIDs[s]);
            for (int o = 0; o < 3; ++o)
                drawPillButton (g, outputSelectorOptionBounds (s, o), juce::String::fromUTF8 (selectorLabels[s][o]),
                                chosen == o, isHovered (*this, HitCode::selector (s, o)), 7.5f);
        }

        // Toggles: true peak, delta, gain match, dither.
        const auto hoveredOutline = Palette::controlOutline.brighter (0.4f);
        for (int i = 0; i < 4; ++i)
        {
            const auto bounds = outputToggleBounds (i);
            const bool on = isOn (*this, outputToggleIDs[i]);
            const bool hovered = isHovered (*this, HitCode::outputToggle (i));
            auto labelColour = Palette::textPrimary;

            if (on)
            {
                g.setColour (Palette::accentViolet.withAlpha ((juce::uint8) 0x59));
                g.fillRoundedRectangle (bounds.expanded (3.0f), 7.0f);
                g.setColour (Palette::accentViolet);
                g.fillRoundedRectangle (bounds, 5.0f);
            }
            else
            {
                g.setColour (Palette::trough);
                g.fillRoundedRectangle (bounds, 5.0f);
                g.setColour (hovered ? hoveredOutline : Palette::outline);
                g.drawRoundedRectangle (insetOutline (bounds), 5.0f, 1.0f);
                labelColour = hovered ? Palette::textSecondary : Palette::textSecondary.withAlpha ((juce::uint8) 0xd9);
            }

            drawLabel (g, toggleLabels[i], bounds, medium (*this, 9.0f), labelColour, juce::Justification::centred, 0.14f);
        }

    }
}

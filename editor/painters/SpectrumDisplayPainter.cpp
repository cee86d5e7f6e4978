#include "editor/paint/Formatting.h"
#include "editor/layout/Geometry.h"
#include "editor/paint/PainterSupport.h"
#include "editor/paint/LayerFrame.h"
#include "editor/paint/Toolkit.h"

#include <cmath>

namespace zvui
{
    namespace
    {
        const char* const bandNames[4] = { "LOW", "LOW-MID", "HIGH-MID", "HIGH" };

        const juce::Colour gridColour { 0x0fffffff };
        const juce::Colour shadeColour { 0x0dffffff };

        // x of display point i of a spectrum: one point per 2 design units.
        float spectrumPointX (size_t i) noexcept
        {
            return displayLeft + juce::jmin (2.0f * (float) i, displayWidth);
        }

        juce::Path spectrumLine (const std::vector<float>& points)
        {
            juce::Path line;
            line.preallocateSpace ((int) points.size() * 3 + 3);

            for (size_t i = 0; i < points.size(); ++i)
            {
                const juce::Point<float> p (spectrumPointX (i), levelToY (points[i]));
                if (i == 0)
                    line.startNewSubPath (p);
                else
                    line.lineTo (p);
            }

            return line;
        }

        juce::PathStrokeType mitredButt (float thickness)
        {
            return { thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
        }
    }

    float Content::responsePointX (int i) noexcept
    {
        return displayLeft + (float) i * displayWidth / 270.0f;
    }

    void Content::paintSpectrumGrid (juce::Graphics& g)
    {
        using namespace painter;

        const auto edges = bandEdges (*this);
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (spectrumDisplayBounds().toNearestInt());

        // Level grid.
        for (int level = 0; level >= -72; level -= 18)
        {
            const auto y = levelToY ((float) level);
            g.setColour (gridColour);
            g.fillRect (displayLeft, y, displayWidth, 1.0f);
            drawLabel (g, levelGridText (level), { 140.0f, y - 12.0f, 40.0f, 10.0f }, mono (*this, 8.5f),
                       Palette::textDim, juce::Justification::centredLeft, 0.0f);
        }

        // Frequency grid.
        const struct { float hz; const char* label; } frequencyLines[] = {
            { 50.0f, "50" }, { 100.0f, "100" }, { 200.0f, "200" }, { 500.0f, "500" },
            { 1000.0f, "1k" }, { 2000.0f, "2k" }, { 5000.0f, "5k" }, { 10000.0f, "10k" },
        };

        for (const auto& line : frequencyLines)
        {
            const auto x = freqToX (line.hz);
            g.setColour (gridColour);
            g.fillRect (x, displayTop, 1.0f, levelAxisFloor - displayTop);
            drawLabel (g, line.label, { x - 20.0f, 378.0f, 40.0f, 12.0f }, mono (*this, 9.5f),
                       Palette::textMuted, juce::Justification::centred, 0.0f);
        }

        // Selected band.
        {
            const auto s = (size_t) juce::jlimit (0, 3, selectedBand);
            const auto x0 = freqToX (edges[s]);
            g.setColour (shadeColour);
            g.fillRect (x0, displayTop, freqToX (edges[s + 1]) - x0, levelAxisFloor - displayTop);
        }
    }

    std::array<AreaFill, LayerFrame::maxFills> Content::inputAreaFills()
    {
        // Across the display from blue through violet to pink, then darkened towards the floor.
        juce::ColourGradient across (Palette::accentBlue, displayLeft, 0.0f,
                                     Palette::accentPink, displayLeft + displayWidth, 0.0f, false);
        across.addColour (0.45, Palette::accentViolet);
        across.addColour (0.8, juce::Colour (0xffe0359a));

        return { AreaFill { across, 0.92f },
                 AreaFill { juce::ColourGradient (juce::Colour (0x00000000), 0.0f, levelAxisTop,
                                                  juce::Colour (0x8c000000), 0.0f, levelAxisFloor, false), 1.0f } };
    }

    void Content::paintSpectrumDisplay (juce::Graphics& g)
    {
        // The grids and the selected band's shade follow only the selection and the
        // crossovers: kept as pixels under everything that moves with the audio.
        const auto edges = bandEdges (*this);
        std::vector<float> gridKey { (float) selectedBand, edges[1], edges[2], edges[3] };
        const auto paintGrid = [this] (juce::Graphics& layer) { paintSpectrumGrid (layer); };
        const auto gridArea = sectionLayerAreas()[SpectrumGridLayer];

        // With the software renderer the moving parts are painted off screen over the
        // grid's pixels, where the input area's fills cost a copy for most of its pixels.
        if (paintsInSoftware (g)
            && updateSectionLayer (g, spectrumGridLayer, staticLayer, staticLayerScale, gridArea, gridKey, paintGrid)
            && startFrame (spectrumFrame, spectrumGridLayer))
        {
            {
                juce::Graphics frame (spectrumFrame.image);
                frame.addTransform (designToDevicePixels (spectrumGridLayer.deviceArea, spectrumGridLayer.scale));
                paintSpectrumMovingParts (frame, &spectrumFrame);
            }
            drawDevicePixels (g, spectrumFrame.image, spectrumGridLayer.deviceArea, spectrumGridLayer.scale);
            return;
        }

        drawThroughSectionLayer (g, spectrumGridLayer, staticLayer, staticLayerScale, gridArea, gridKey, paintGrid);
        paintSpectrumMovingParts (g, nullptr);
    }

    void Content::paintSpectrumMovingParts (juce::Graphics& g, LayerFrame* frame)
    {
        using namespace painter;

        const auto display = spectrumDisplayBounds();
        const auto edges = bandEdges (*this);
        const bool bypassed = isOn (*this, "bypass");
        const bool delta = isOn (*this, "delta");
        const auto offset = thresholdOffset();

        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (display.toNearestInt());

        // Input spectrum: a gradient area, darkened towards the floor, with a light edge.
        if (! inputSpectrum.empty())
        {
            const auto edge = spectrumLine (inputSpectrum);

            juce::Path area;
            area.preallocateSpace ((int) inputSpectrum.size() * 3 + 9);
            area.startNewSubPath (displayLeft, levelAxisFloor);
            for (size_t i = 0; i < inputSpectrum.size(); ++i)
                area.lineTo (spectrumPointX (i), levelToY (inputSpectrum[i]));
            area.lineTo (displayLeft + displayWidth, levelAxisFloor);
            area.closeSubPath();

            // Held first to a few units around the area, which reaches the display's
            // sides and floor: the clip's edge stays where it was wherever the area
            // meets it, so its pixels are the same, found over fewer rows.
            const auto aroundArea = area.getBounds().expanded (3.0f).getSmallestIntegerContainer();

            if (frame != nullptr)
            {
                fillAreaInFrame (*frame, spectrumGridLayer, area, { display.toNearestInt(), aroundArea }, inputAreaFills());
            }
            else
            {
                // Both fills cover the same area: clip to it once and fill a rectangle around it
                // twice. The rectangle reaches well past the area so that its own edges, on
                // fractions of a pixel, take nothing off the area's edge pixels.
                juce::Graphics::ScopedSaveState areaOnly (g);
                g.reduceClipRegion (aroundArea);
                g.reduceClipRegion (area);
                const auto bounds = area.getBounds().expanded (4.0f);

                for (const auto& fill : inputAreaFills())
                {
                    g.setGradientFill (fill.gradient);
                    g.setOpacity (fill.opacity);
                    g.fillRect (bounds);
                }
                g.setOpacity (1.0f);
            }

            g.setColour (juce::Colour (0x59ffffff));
            strokeThroughCache (g, inputEdgeStroke, edge, mitredButt (1.0f));
        }

        // Bands: live gain-reduction zone hanging from the top, dashed threshold line.
        for (int b = 0; b < 4; ++b)
        {
            const auto xL = freqToX (edges[(size_t) b]) + 2.0f;
            const auto xR = freqToX (edges[(size_t) b + 1]) - 2.0f;

            const auto h = juce::jmax (shownBandGainReduction[b], 0.0f) * 7.0f;
            if (h > 0.5f)
            {
                g.setGradientFill (juce::ColourGradient (Palette::accentPink.withAlpha ((juce::uint8) 0x8c), 0.0f, displayTop,
                                                         Palette::accentPink.withAlpha ((juce::uint8) 0x00), 0.0f, displayTop + h,
                                                         false));
                g.fillRect (xL, displayTop, xR - xL, h);
                g.setColour (Palette::accentPink);
                g.fillRect (xL, displayTop + h - 0.75f, xR - xL, 1.5f);
            }

            if ((int) raw (*this, bandID (b, word::mode)) != 2)   // EQ DIN has no threshold line
            {
                const auto y = levelToY (raw (*this, bandID (b, word::thr)) + offset);
                const bool active = isHoveredOrDragged (*this, HitCode::thresholdLine (b));

                juce::Path line, dashed;
                line.startNewSubPath (xL, y);
                line.lineTo (xR, y);
                const float dashes[] = { 4.0f, 4.0f };
                juce::PathStrokeType (active ? 2.0f : 1.0f).createDashedStroke (dashed, line, dashes, 2);

                g.setColour (active ? Palette::textPrimary : Palette::textPrimary.withAlpha ((juce::uint8) 0xb2));
                fillPathInItsBounds (g, dashed);
            }
        }

        // Output spectrum (hidden while listening to the delta).
        if (! outputSpectrum.empty() && ! delta)
        {
            g.setColour (Palette::textPrimary.withAlpha ((juce::uint8) 0xd9));
            strokeThroughCache (g, outputSpectrumStroke, spectrumLine (outputSpectrum), mitredButt (1.3f));
        }

        // Response curve of the band gains.
        {
            constexpr int numPoints = responsePoints;
            float xs[numPoints], frequencies[numPoints], responses[numPoints];
            for (int i = 0; i < numPoints; ++i)
            {
                xs[i] = responsePointX (i);
                frequencies[i] = xToFreq (xs[i]);
            }
            responseAt (frequencies, responses, numPoints);

            juce::Path curve;
            curve.preallocateSpace (numPoints * 3);
            curve.startNewSubPath (xs[0], gainToY (responses[0]));
            for (int i = 1; i < numPoints; ++i)
                curve.lineTo (xs[i], gainToY (responses[i]));

            g.setColour (Palette::textPrimary.withAlpha ((juce::uint8) 0x40));
            strokeThroughCache (g, responseGlowStroke, curve, mitredButt (5.0f));
            g.setColour (Palette::textPrimary);
            strokeThroughCache (g, responseCurveStroke, curve,
                                juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        // Crossover handles.
        for (int k = 0; k < 3; ++k)
        {
            const auto frequency = edges[(size_t) k + 1];
            const auto x = freqToX (frequency);
            const bool active = isHoveredOrDragged (*this, HitCode::crossover (k));

            g.setColour (active ? Palette::textPrimary : Palette::textPrimary.withAlpha ((juce::uint8) 0xbf));
            g.fillRect (x - 0.7f, levelAxisTop, 1.4f, levelAxisFloor - levelAxisTop);

            g.setColour (Palette::textPrimary);
            g.fillRoundedRectangle (x - 6.0f, 222.0f, 12.0f, 34.0f, 6.0f);

            const juce::Rectangle<float> plate (x - 29.0f, 354.0f, 58.0f, 18.0f);
            g.setColour (Palette::windowBackground);
            g.fillRoundedRectangle (plate, 3.0f);
            g.setColour (Palette::textPrimary.withAlpha ((juce::uint8) (active ? 0xe6 : 0x80)));
            g.drawRoundedRectangle (plate, 3.0f, 1.0f);

            drawLabel (g, crossoverPlateText (frequency), plate, mono (*this, 10.0f), Palette::textPrimary,
                       juce::Justification::centred, 0.0f);
        }

        // Band gain handles on the curve, each with its tag along the top.
        for (int b = 0; b < 4; ++b)
        {
            const auto handle = bandGainHandleCentre (*this, edges, b);
            const auto x = handle.x, y = handle.y;
            const bool selected = b == selectedBand;
            const auto r = selected ? 10.0f : 8.0f;

            if (isHoveredOrDragged (*this, HitCode::bandGainHandle (b)))
            {
                g.setColour (Palette::bandColours[b].withAlpha ((juce::uint8) 0x59));
                g.fillEllipse (x - r - 5.0f, y - r - 5.0f, 2.0f * r + 10.0f, 2.0f * r + 10.0f);
            }

            const juce::Rectangle<float> disc (x - r, y - r, 2.0f * r, 2.0f * r);
            g.setColour (Palette::well);
            g.fillEllipse (disc);
            g.setColour (Palette::textPrimary);
            g.drawEllipse (disc, 2.0f);
            drawLabel (g, juce::String (b + 1), disc, medium (*this, 10.0f), Palette::textPrimary,
                       juce::Justification::centred, 0.0f);

            const juce::Rectangle<float> tag (x - 42.0f, 96.0f, 84.0f, 34.0f);
            g.setColour (Palette::well.withAlpha ((juce::uint8) 0xd9));
            g.fillRect (tag);
            g.setColour (selected ? Palette::textPrimary : Palette::outline);
            g.drawRect (tag, 1.0f);

            drawLabel (g, bandNames[b], { x - 42.0f, 98.0f, 84.0f, 12.0f }, medium (*this, 7.5f),
                       Palette::textSecondary, juce::Justification::centred, 0.18f);
            drawLabel (g, bandTimeText (raw (*this, bandID (b, word::atk))), { x - 42.0f, 108.0f, 84.0f, 11.0f }, mono (*this, 10.0f),
                       Palette::textPrimary, juce::Justification::centred, 0.0f);
            drawLabel (g, bandTimeText (raw (*this, bandID (b, word::rel))), { x - 42.0f, 119.0f, 84.0f, 11.0f }, mono (*this, 10.0f),
                       Palette::textCaption, juce::Justification::centred, 0.0f);
        }

        if (! listening)
        {
            // Problem frequencies of the last listen analysis.
            const auto font = mono (*this, 10.5f);
            const auto count = juce::jmin ((int) problems.size(), 3);

            for (int i = 0; i < count; ++i)
            {
                const auto& problem = problems[(size_t) i];
                const auto width = textWidth (font, problem.name + "   " + problem.action);
                const auto box = problemMarkerBounds (freqToX (problem.frequency), width, i);

                g.setColour (Palette::well.withAlpha ((juce::uint8) 0xe6));
                g.fillRect (box);
                g.setColour (Palette::accentPink);
                g.drawRect (box, 1.0f);
                g.fillRect (box.getX() + 9.0f, box.getY() + 8.5f, 5.0f, 5.0f);

                drawLabel (g, problem.name, { box.getX() + 20.0f, box.getY(), box.getWidth() - 20.0f, 22.0f }, font,
                           Palette::textPrimary, juce::Justification::centredLeft, 0.0f);
                drawLabel (g, problem.action, { box.getX(), box.getY(), box.getWidth() - 8.0f, 22.0f }, font,
                           Palette::textSecondary, juce::Justification::centredRight, 0.0f);
            }
        }
        else
        {
            // Listen progress: 8 seconds of counted signal fill the width.
            const auto p = juce::jlimit (0.0f, 1.0f, (float) (listenSeconds * 0.125));
            const auto xp = displayLeft + p * displayWidth;
            g.setColour (shadeColour);
            g.fillRect (displayLeft, displayTop, xp - displayLeft, levelAxisFloor - displayTop);
            g.setColour (Palette::textPrimary);
            g.fillRect (xp - 0.75f, displayTop, 1.5f, levelAxisFloor - displayTop);
        }

        if (bypassed)
            drawLabel (g, "BYPASS", { displayLeft, 292.0f, displayWidth, 30.0f }, medium (*this, 22.0f),
                       Palette::warning.withAlpha ((juce::uint8) 0xd9), juce::Justification::centred, 0.5f);

        if (delta)
            drawLabel (g, juce::String::fromUTF8 ("DELTA \xc2\xb7 ESCUCHAS SOLO LO QUE SE QUITA"),
                       { displayLeft, 322.0f, displayWidth, 20.0f }, medium (*this, 11.0f), Palette::accentLight,
                       juce::Justification::centred, 0.3f);
    }
}

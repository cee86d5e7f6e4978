#include "editor/window/Content.h"
#include "editor/layout/Geometry.h"
#include "editor/paint/Toolkit.h"

#include <cmath>

namespace zvui
{
namespace
{
    constexpr float trackStart = -0.75f * juce::MathConstants<float>::pi;
    constexpr float trackEnd = 0.75f * juce::MathConstants<float>::pi;

    juce::Font medium (const Assets* assets, float height)
    {
        return assets != nullptr ? assets->mediumFont (height) : juce::Font (juce::FontOptions().withHeight (height));
    }

    juce::Font mono (const Assets* assets, float height)
    {
        return assets != nullptr ? assets->monoFont (height) : juce::Font (juce::FontOptions().withHeight (height));
    }

    // Filled rounded rectangle with its inset outline.
    void drawOutlinedFace (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill,
                           juce::Colour outlineColour)
    {
        g.setColour (fill);
        g.fillRoundedRectangle (area, corner);
        g.setColour (outlineColour);
        g.drawRoundedRectangle (insetOutline (area), corner, 1.0f);
    }

    // The 270-degree track of a knob, through the top.
    void drawKnobTrack (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness)
    {
        juce::Path track;
        track.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, trackStart, trackEnd, true);
        g.setColour (Palette::trough);
        g.strokePath (track, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    void drawHeader (juce::Graphics& g, const Assets* assets, float physicalScale)
    {
        drawLogoMark (g, { 18.0f, 22.0f, 40.0f, 40.0f });
        drawLabel (g, "ZORVANE", { 70.0f, 22.0f, 200.0f, 26.0f }, medium (assets, 24.0f), Palette::textPrimary,
                   juce::Justification::centredLeft, 0.34f);
        drawLabel (g, utf8Text ("MULTIBAND DYNAMICS · EQ · LIMIT"), { 71.0f, 48.0f, 200.0f, 12.0f },
                   medium (assets, 8.5f), Palette::textSecondary, juce::Justification::centredLeft, 0.3f);

        g.setColour (Palette::outline);
        g.fillRect (juce::Rectangle<float> (265.0f, 25.0f, 1.0f, 34.0f));

        for (auto area : { undoButtonBounds(), redoButtonBounds() })
            drawOutlinedFace (g, area, 6.0f, Palette::buttonFace, Palette::outline);

        const auto copy = copySlotButtonBounds();
        drawOutlinedFace (g, slotAButtonBounds().getUnion (copy), 6.0f, Palette::buttonFace, Palette::outline);
        g.setColour (Palette::outline);
        g.fillRect (juce::Rectangle<float> (copy.getX(), copy.getY() + 1.0f, 1.0f, copy.getHeight() - 2.0f));

        drawPanel (g, presetBoxBounds(), 6.0f, Palette::well);

        drawOutlinedFace (g, topBarButtonBounds (0).getUnion (topBarButtonBounds (3)), 6.0f, Palette::buttonFace,
                          Palette::outline);

        if (assets != nullptr)
            drawImageScaled (g, assets->companyLogo, { 1238.0f, 22.0f, 97.0f, 40.0f }, physicalScale,
                             juce::RectanglePlacement::centred);

        for (auto area : { bypassButtonBounds(), mainMenuButtonBounds() })
        {
            g.setColour (Palette::buttonFace);
            g.fillEllipse (area);
            g.setColour (Palette::controlOutline);
            g.drawEllipse (insetOutline (area), 1.0f);
        }
    }

    void drawUpperPanel (juce::Graphics& g, const Assets* assets)
    {
        const auto panel = upperPanelBounds();
        drawSoftShadow (g, panel, 8.0f, 20.0f, 0.5f);
        drawOutlinedFace (g, panel, 8.0f, juce::Colour (0xff040405), Palette::panelOutline);

        const auto history = historyStripBounds();
        g.setColour (Palette::well);
        g.fillRect (history);
        g.setColour (juce::Colour (0xff1a181f));
        g.drawRect (history, 1.0f);
        drawLabel (g, utf8Text ("HISTORIAL · 8 s"), { 142.0f, 404.0f, 200.0f, 12.0f }, medium (assets, 8.5f),
                   Palette::textSecondary, juce::Justification::centredLeft, 0.2f);

        drawPanel (g, inputMeterWellBounds(), 2.0f, Palette::meterWell);
        drawPanel (g, gainReductionWellBounds(), 2.0f, Palette::meterWell);
        drawLabel (g, "IN", { 30.0f, 96.0f, 40.0f, 12.0f }, medium (assets, 8.5f), Palette::textSecondary,
                   juce::Justification::centred, 0.16f);
        drawLabel (g, "GR", { 74.0f, 96.0f, 40.0f, 12.0f }, medium (assets, 8.5f), Palette::textSecondary,
                   juce::Justification::centred, 0.16f);

        for (int band = 0; band < 4; ++band)
            drawLabel (g, juce::String (band + 1), { gainReductionBarX (band), 328.0f, 7.0f, 10.0f },
                       mono (assets, 7.5f), Palette::bandColours[band], juce::Justification::centred, 0.0f);

        // Loudness column.
        const juce::Rectangle<float> wells[] = { { 1226.0f, 92.0f, 184.0f, 85.0f }, { 1226.0f, 187.0f, 88.0f, 45.0f },
                                                 { 1322.0f, 187.0f, 88.0f, 45.0f }, { 1226.0f, 242.0f, 184.0f, 60.0f },
                                                 { 1226.0f, 312.0f, 184.0f, 142.0f } };
        for (auto well : wells)
            drawPanel (g, well, 3.0f, Palette::meterWell);

        const auto caption = [&] (const char* text, juce::Rectangle<float> area, float height, float kerning)
        {
            drawLabel (g, utf8Text (text), area, medium (assets, height), Palette::textSecondary,
                       juce::Justification::centredLeft, kerning);
        };
        caption ("LUFS · CORTO", { 1238.0f, 100.0f, 160.0f, 12.0f }, 8.5f, 0.2f);
        caption ("TRUE PEAK", { 1234.0f, 192.0f, 80.0f, 10.0f }, 8.0f, 0.18f);
        caption ("DINÁMICA", { 1330.0f, 192.0f, 80.0f, 10.0f }, 8.0f, 0.18f);
        caption ("FASE", { 1236.0f, 248.0f, 80.0f, 10.0f }, 8.0f, 0.18f);
        caption ("ANÁLISIS", { 1236.0f, 318.0f, 160.0f, 10.0f }, 8.0f, 0.18f);
    }

    void drawBandStrip (juce::Graphics& g, const Assets* assets)
    {
        drawShadowedPanel (g, { 18.0f, 476.0f, 1404.0f, 380.0f }, 10.0f, juce::Colour (0xff2b2830),
                           juce::Colour (0xff1d1b21), juce::Colour (0x00000000), 26.0f);

        static const char* const names[] = { "LOW", "LOW-MID", "HIGH-MID", "HIGH" };
        static const char* const knobCaptions[] = { "UMBRAL", "RATIO", "RANGO", "ATAQUE", "RELEASE", "GANANCIA" };

        for (int band = 0; band < 4; ++band)
        {
            const auto column = bandColumnBounds (band);
            const auto x = column.getX();
            const auto colour = Palette::bandColours[band];

            drawShadowedPanel (g, column, 8.0f, juce::Colour (0xff27242c), juce::Colour (0xff1a181d),
                               Palette::controlOutline, 14.0f);

            drawLabel (g, "0" + juce::String (band + 1), { x + 10.0f, 498.0f, 30.0f, 18.0f }, medium (assets, 17.0f),
                       colour, juce::Justification::centredLeft, 0.0f);
            drawLabel (g, names[band], { x + 38.0f, 498.0f, 100.0f, 18.0f }, medium (assets, 12.0f),
                       Palette::textPrimary, juce::Justification::centredLeft, 0.2f);

            g.setGradientFill (juce::ColourGradient (colour, x + 10.0f, 0.0f, colour.withAlpha ((juce::uint8) 0),
                                                     x + 205.5f, 0.0f, false));
            g.fillRect (juce::Rectangle<float> (x + 10.0f, 522.0f, 195.5f, 2.0f));

            g.setColour (Palette::trough);
            g.fillRoundedRectangle ({ x + 10.0f, 528.0f, 195.5f, 30.0f }, 5.0f);

            for (int knob = 0; knob < 6; ++knob)
            {
                const auto centre = bandKnobCentre (band, knob);
                drawKnobTrack (g, centre, 22.0f, 2.2f);
                drawKnobBody (g, centre, 18.0f, false);
                drawLabel (g, knobCaptions[knob], { centre.x - 36.0f, centre.y + 42.0f, 72.0f, 12.0f },
                           medium (assets, 8.5f), Palette::textCaption, juce::Justification::centred, 0.14f);
            }

            drawLabel (g, "NIVEL", { x + 10.0f, 742.0f, 40.0f, 10.0f }, medium (assets, 8.0f), Palette::textSecondary,
                       juce::Justification::centredLeft, 0.14f);
            drawLabel (g, "GR", { x + 10.0f, 768.0f, 40.0f, 10.0f }, medium (assets, 8.0f), Palette::textSecondary,
                       juce::Justification::centredLeft, 0.14f);
        }
    }

    void drawOutputSection (juce::Graphics& g, const Assets* assets)
    {
        drawShadowedPanel (g, { 940.0f, 488.0f, 470.0f, 356.0f }, 8.0f, juce::Colour (0xff24212a),
                           juce::Colour (0xff18161b), Palette::controlOutline, 14.0f);

        const std::pair<int, const char*> knobs[] = { { HitCode::InputKnob, "ENTRADA" }, { HitCode::MixKnob, "MEZCLA" },
                                                      { HitCode::OutputKnob, "SALIDA" }, { HitCode::CeilingKnob, "TECHO" } };
        for (auto [code, caption] : knobs)
        {
            const auto centre = knobInfoForCode (code).centre();
            drawKnobTrack (g, centre, 30.0f, 2.2f);
            drawKnobBody (g, centre, 24.0f, false);
            drawLabel (g, caption, { centre.x - 50.0f, centre.y + 50.0f, 100.0f, 12.0f }, medium (assets, 9.0f),
                       Palette::textCaption, juce::Justification::centred, 0.16f);
        }

        const auto amount = knobInfoForCode (HitCode::AmountKnob).centre();
        drawKnobTrack (g, amount, 73.0f, 4.0f);
        drawKnobBody (g, amount, 62.0f, true);
        drawLabel (g, "ZORVANE", { 1095.0f, 672.0f, 160.0f, 14.0f }, medium (assets, 12.0f), Palette::textPrimary,
                   juce::Justification::centred, 0.3f);

        static const char* const selectorCaptions[] = { "CARÁCTER", "ESTÉREO", "OVERSAMPLING" };
        for (int s = 0; s < 3; ++s)
        {
            const auto trough = outputSelectorBounds (s);
            drawLabel (g, utf8Text (selectorCaptions[s]), { trough.getX(), 734.0f, trough.getWidth(), 10.0f },
                       medium (assets, 8.0f), Palette::textSecondary, juce::Justification::centredLeft, 0.18f);
            g.setColour (Palette::trough);
            g.fillRoundedRectangle (trough, 5.0f);
        }
    }

    void drawFooter (juce::Graphics& g, const Assets* assets, float physicalScale)
    {
        if (assets != nullptr)
            drawImageScaled (g, assets->makerLogo, { 18.0f, 860.0f, 86.0f, 32.0f }, physicalScale,
                             juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid));

        drawLabel (g, utf8Text ("CADENA: BANDAS → CARÁCTER → LIMITADOR"), { 116.0f, 868.0f, 360.0f, 16.0f },
                   medium (assets, 9.0f), Palette::textMuted, juce::Justification::centredLeft, 0.16f);
    }
}

void Content::paintStaticLayer (juce::Graphics& g)
{
    const auto* shared = assets.get();

    g.setGradientFill (juce::ColourGradient (Palette::trough, 0.0f, 0.0f, Palette::windowBackground, 0.0f, designHeight,
                                             false));
    g.fillAll();

    drawHeader (g, shared, staticLayerScale);
    drawUpperPanel (g, shared);
    drawBandStrip (g, shared);
    drawOutputSection (g, shared);
    drawFooter (g, shared, staticLayerScale);
}

const std::array<juce::Rectangle<float>, 5>& Content::sectionLayerAreas()
{
    // The band strip's columns and the output panel each with a unit to spare (the
    // selected frame's stroke reaches just past them).
    static const std::array<juce::Rectangle<float>, 5> areas {
        juce::Rectangle<float> { 278.0f, 23.0f, 1145.0f, 38.0f },
        spectrumDisplayBounds(),
        juce::Rectangle<float> { 29.0f, 487.0f, 912.0f, 358.0f },
        juce::Rectangle<float> { 939.0f, 487.0f, 472.0f, 358.0f },
        juce::Rectangle<float> { 439.0f, 867.0f, 984.0f, 18.0f },
    };
    return areas;
}

void Content::drawCachedStaticLayer (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (std::abs (scale - staticLayerScale) > 0.01f || staticLayer.isNull())
    {
        staticLayerScale = scale;
        staticLayer = juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt (designWidth * scale)),
                                   juce::jmax (1, juce::roundToInt (designHeight * scale)), true, juce::NativeImageType());

        juce::Graphics layer (staticLayer);
        layer.addTransform (juce::AffineTransform::scale (scale));
        paintStaticLayer (layer);
    }

    if (staticLayer.isNull())
        return;

    // Where a section layer will lay its own copy of these pixels over them, they
    // need not be copied first. Its copy covers every pixel its area touches, so the
    // soft edges of this cut lie under it.
    juce::Graphics::ScopedSaveState saved (g);
    const auto layersCoverTheirAreas = sectionLayerCoversItsArea (g, staticLayer, staticLayerScale);
    if (layersCoverTheirAreas)
        for (const auto& area : sectionLayerAreas())
            g.excludeClipRegion (area.toNearestInt());

    // The renderer cuts an image to the clip over every row of the image, so a tick
    // that repaints a few parts copies the layer part by part, where the clip lies
    // within their areas (a unit around each, for the rounding of the repaint to
    // device pixels); any other clip takes the whole layer, as the first paint does.
    const auto partArea = [] (int part) { return paintPartArea (part).expanded (1.0f); };
    const auto clipWithinParts = [&]
    {
        if (! insidePaint)
            return false;

        juce::Graphics::ScopedSaveState test (g);
        for (int part = Controls + 1; part < numPaintParts; ++part)
            if (partsInPaint[(size_t) part])
                g.excludeClipRegion (partArea (part).getSmallestIntegerContainer());

        return g.isClipEmpty();
    };

    if (clipWithinParts())
    {
        // Pixels that lie wholly inside a section layer's area are left out of the
        // copies: the clip leaves them out anyway, but the renderer would still go
        // over their rows (the spectrum display's part is a ring around its layer,
        // the band meters' part lies inside the band strip's layer).
        juce::RectangleList<int> covered;
        if (layersCoverTheirAreas)
            for (const auto& area : sectionLayerAreas())
            {
                const auto device = area.toNearestInt().toFloat() * staticLayerScale;
                const auto x0 = (int) std::ceil (device.getX()), y0 = (int) std::ceil (device.getY());
                const auto x1 = (int) std::floor (device.getRight()), y1 = (int) std::floor (device.getBottom());
                if (x1 > x0 && y1 > y0)
                    covered.add ({ x0, y0, x1 - x0, y1 - y0 });
            }

        for (int part = Controls + 1; part < numPaintParts; ++part)
        {
            if (! partsInPaint[(size_t) part] || ! g.clipRegionIntersects (partArea (part).getSmallestIntegerContainer()))
                continue;

            juce::RectangleList<int> pixels ((partArea (part) * staticLayerScale).getSmallestIntegerContainer()
                                                 .getIntersection (staticLayer.getBounds()));
            pixels.subtract (covered);

            for (const auto& r : pixels)
                drawDevicePixels (g, staticLayer.getClippedImage (r), r, staticLayerScale);
        }
        return;
    }

    g.drawImageTransformed (staticLayer, juce::AffineTransform::scale (1.0f / staticLayerScale));
}
}

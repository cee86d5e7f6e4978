#include "editor/paint/Formatting.h"
#include "editor/layout/Geometry.h"
#include "editor/paint/PainterSupport.h"
#include "editor/paint/Toolkit.h"

namespace zvui
{
    void Content::paintHelp (juce::Graphics& g)
    {
        // The line changes every six seconds: kept as pixels in between.
        drawThroughSectionLayer (g, helpLayer, staticLayer, staticLayerScale, sectionLayerAreas()[HelpLayer],
                                 { (float) helpTextIndex (elapsedSeconds) },
                                 [this] (juce::Graphics& layer) { paintHelpLine (layer); });
    }

    void Content::paintHelpLine (juce::Graphics& g)
    {
        using namespace painter;

        drawLabel (g, helpText (helpTextIndex (elapsedSeconds)), { 440.0f, 868.0f, 760.0f, 16.0f }, light (*this, 11.0f),
                   Palette::textCaption, juce::Justification::centred, 0.0f);
        drawLabel (g, versionText(), { 1350.0f, 868.0f, 72.0f, 16.0f }, medium (*this, 9.0f), Palette::textMuted,
                   juce::Justification::centredRight, 0.16f);
    }

    Content::ValueBubble Content::valueBubble() const
    {
        using namespace painter;

        const int code = dragCode >= 0 ? dragCode : hoverCode;

        juce::String paramID;
        juce::Point<float> anchor;

        if (const auto knob = knobInfoForCode (code); knob.paramID.isNotEmpty())
        {
            paramID = knob.paramID;
            anchor = { knob.centreX, knob.centreY - knob.radius - 30.0f };
        }
        else if (code >= HitCode::Crossover && code <= HitCode::Crossover + 2)
        {
            paramID = "x" + juce::String (code - HitCode::Crossover + 1);
            anchor = { freqToX (raw (*this, paramID)), 202.0f };
        }
        else if (code >= HitCode::BandGainHandle && code <= HitCode::BandGainHandle + 3)
        {
            paramID = bandParamID (code - HitCode::BandGainHandle, "gain");
            anchor = { lastMousePosition.x, lastMousePosition.y - 34.0f };
        }
        else if (code >= HitCode::ThresholdLine && code <= HitCode::ThresholdLine + 3)
        {
            paramID = bandParamID (code - HitCode::ThresholdLine, "thr");
            anchor = { lastMousePosition.x, lastMousePosition.y - 30.0f };
        }

        auto* p = parameter (*this, paramID);
        if (p == nullptr)
            return {};

        ValueBubble bubble;
        bubble.text = p->getName (40) + ": " + p->getCurrentValueAsText();
        bubble.box = valueBubbleBounds (anchor.x, anchor.y, textWidth (mono (*this, 10.5f), bubble.text));
        return bubble;
    }

    void Content::paintValueBubble (juce::Graphics& g)
    {
        using namespace painter;

        const auto bubble = valueBubble();
        if (bubble.box.isEmpty())
            return;

        const auto box = bubble.box;
        g.setColour (juce::Colour (0xf2070608));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (Palette::accentViolet.withAlpha ((juce::uint8) 0xb2));
        g.drawRoundedRectangle (box, 4.0f, 1.0f);

        drawLabel (g, bubble.text, box, mono (*this, 10.5f), Palette::textPrimary, juce::Justification::centred, 0.0f);
    }
}

#include "editor/layout/Geometry.h"

#include "editor/window/Content.h"
#include "processor/ZorvaneProcessor.h"

#include <cmath>

namespace zvui
{
    namespace
    {
        using Rect = juce::Rectangle<float>;

        float rawValue (const Content& content, const juce::String& paramID)
        {
            if (auto* value = content.processor->parameters.getRawParameterValue (paramID))
                return value->load (std::memory_order_relaxed);

            return 0.0f;
        }

        bool within (juce::Point<float> p, juce::Point<float> centre, float distance)
        {
            return std::hypot (p.x - centre.x, p.y - centre.y) < distance;
        }

        struct OutputKnob
        {
            int code;
            const char* paramID;
            float x, y, radius;
        };

        constexpr OutputKnob outputKnobs[] = {
            { HitCode::InputKnob,   "in",      1012.0f, 550.0f, outputKnobRadius },
            { HitCode::MixKnob,     "mix",     1012.0f, 660.0f, outputKnobRadius },
            { HitCode::OutputKnob,  "out",     1338.0f, 550.0f, outputKnobRadius },
            { HitCode::CeilingKnob, "ceiling", 1338.0f, 660.0f, outputKnobRadius },
            { HitCode::AmountKnob,  "zorvane", 1175.0f, 584.0f, amountKnobRadius },
        };

        // The top bar's fixed buttons in hit-test order: the preset arrows lie
        // inside the preset box and come first.
        struct FixedButton
        {
            int code;
            Rect (*bounds)();
        };

        constexpr FixedButton topBarButtons[] = {
            { HitCode::Undo,           undoButtonBounds },
            { HitCode::Redo,           redoButtonBounds },
            { HitCode::SlotA,          slotAButtonBounds },
            { HitCode::SlotB,          slotBButtonBounds },
            { HitCode::CopySlot,       copySlotButtonBounds },
            { HitCode::PreviousPreset, previousPresetBounds },
            { HitCode::NextPreset,     nextPresetBounds },
            { HitCode::PresetMenu,     presetBoxBounds },
        };

        // Step 9 of the hit test: the spectrum display's handles, lines and areas,
        // or -1 when the point matches none (on a band edge).
        int hitTestDisplay (const Content& content, juce::Point<float> p)
        {
            const auto edges = bandEdges (content);

            for (int a = 0; a < 4; ++a)
                if (within (p, bandGainHandleCentre (content, edges, a), gainHandleHitRadius))
                    return HitCode::bandGainHandle (a);

            for (int i = 0; i < 3; ++i)
                if (std::abs (p.x - freqToX (edges[(size_t) i + 1])) < crossoverHitHalfWidth && p.y > levelAxisTop)
                    return HitCode::crossover (i);

            for (int a = 0; a < 4; ++a)
            {
                if (freqToX (edges[(size_t) a]) < p.x && p.x < freqToX (edges[(size_t) a + 1]))
                {
                    if (isEqDinBand (content, a))
                        return HitCode::bandArea (a);

                    return std::abs (p.y - thresholdLineY (content, a)) < thresholdHitDistance
                               ? HitCode::thresholdLine (a)
                               : HitCode::bandArea (a);
                }
            }

            return HitCode::None;
        }
    }

    //==========================================================================
    KnobInfo knobInfoForCode (int code)
    {
        if (HitCode::isBandKnob (code))
        {
            const int band = (code - HitCode::BandKnob) / 10;
            const int knob = code % 10;
            const auto centre = bandKnobCentre (band, knob);
            return { bandParamID (band, bandKnobWords[knob]), centre.x, centre.y, bandKnobRadius };
        }

        for (const auto& k : outputKnobs)
            if (k.code == code)
                return { k.paramID, k.x, k.y, k.radius };

        return {};
    }

    //==========================================================================
    Rect bandColumnBounds (int band)
    {
        return { 30.0f + bandColumnPitch * (float) band, 488.0f, 215.5f, 356.0f };
    }

    Rect bandHeaderBounds (int band)
    {
        return { 36.0f + bandColumnPitch * (float) band, 494.0f, 130.0f, 26.0f };
    }

    Rect bandModeButtonBounds (int band, int mode)
    {
        return { 40.0f + bandColumnPitch * (float) band + bandSubColumnWidth * (float) mode, 530.0f,
                 bandSubColumnWidth, 26.0f };
    }

    juce::Point<float> bandKnobCentre (int band, int knob)
    {
        const float x = 40.0f + bandColumnPitch * (float) band + ((float) (knob % 3) + 0.5f) * bandSubColumnWidth;
        const float y = knob < 3 ? 488.0f + 104.0f : 488.0f + 188.0f;
        return { x, y };
    }

    Rect bandToggleBounds (int band, int toggle)
    {
        return { 40.0f + bandColumnPitch * (float) band + 66.5f * (float) toggle, 802.0f, 62.5f, 28.0f };
    }

    Rect outputSelectorBounds (int selectorIndex)
    {
        return { 952.0f + 151.33333f * (float) selectorIndex, 748.0f, 143.33333f, 28.0f };
    }

    Rect outputSelectorOptionBounds (int selectorIndex, int option)
    {
        return { 952.0f + 151.33333f * (float) selectorIndex + 2.0f + 46.444443f * (float) option, 750.0f,
                 46.444443f, 24.0f };
    }

    Rect outputToggleBounds (int toggle)
    {
        return { 952.0f + 113.0f * (float) toggle, 790.0f, 107.0f, 32.0f };
    }

    Rect amountDownBounds()  { return { 1131.0f, 692.0f, 28.0f, 24.0f }; }
    Rect amountUpBounds()    { return { 1191.0f, 692.0f, 28.0f, 24.0f }; }

    Rect topBarButtonBounds (int sourceIndex)
    {
        static constexpr float widths[4] = { 52.0f, 62.0f, 68.0f, 70.0f };
        if (sourceIndex < 0 || sourceIndex > 3)
            return {};

        const int i = sourceIndex;
        float x = 718.0f;
        for (int before = 0; before < i; ++before)
            x += widths[before];

        return { x, 26.0f, widths[i], 32.0f };
    }

    Rect undoButtonBounds()       { return { 279.0f, 26.0f, 34.0f, 32.0f }; }
    Rect redoButtonBounds()       { return { 317.0f, 26.0f, 34.0f, 32.0f }; }
    Rect slotAButtonBounds()      { return { 365.0f, 26.0f, 32.0f, 32.0f }; }
    Rect slotBButtonBounds()      { return { 397.0f, 26.0f, 32.0f, 32.0f }; }
    Rect copySlotButtonBounds()   { return { 429.0f, 26.0f, 32.0f, 32.0f }; }
    Rect previousPresetBounds()   { return { 475.0f, 26.0f, 28.0f, 32.0f }; }
    Rect nextPresetBounds()       { return { 680.0f, 26.0f, 28.0f, 32.0f }; }
    Rect presetBoxBounds()        { return { 475.0f, 26.0f, 233.0f, 32.0f }; }
    Rect listenButtonBounds()     { return { 978.0f, 26.0f, 130.0f, 32.0f }; }
    Rect bypassButtonBounds()     { return { 1350.0f, 25.0f, 34.0f, 34.0f }; }
    Rect mainMenuButtonBounds()   { return { 1388.0f, 25.0f, 34.0f, 34.0f }; }
    Rect latencyReadoutBounds()   { return { 1100.0f, 24.0f, 126.0f, 36.0f }; }

    Rect upperPanelBounds()       { return { 18.0f, 80.0f, 1404.0f, 386.0f }; }
    Rect spectrumDisplayBounds()  { return { displayLeft, displayTop, displayWidth, displayHeight }; }
    Rect historyStripBounds()     { return { 134.0f, 400.0f, 1080.0f, 54.0f }; }
    Rect loudnessColumnBounds()   { return { 1226.0f, 92.0f, 184.0f, 362.0f }; }
    Rect resetPeaksBounds()       { return { 1226.0f, 187.0f, 184.0f, 45.0f }; }

    //==========================================================================
    float freqToX (float frequencyHz)
    {
        return displayLeft + (std::log10 (juce::jmax (frequencyHz, 20.0f)) - std::log10 (20.0f)) / 3.0f * displayWidth;
    }

    float xToFreq (float x)
    {
        return 20.0f * std::pow (1000.0f, (x - displayLeft) / displayWidth);
    }

    float gainToY (float gainDb)
    {
        return displayTop + 150.0f - gainDb * gainAxisUnitsPerDb;
    }

    float levelToY (float levelDb)
    {
        return displayTop + 40.0f + juce::jlimit (0.0f, 1.0f, -levelDb / 90.0f) * 242.0f;
    }

    float yToLevel (float y)
    {
        return -(y - levelAxisTop) / 242.0f * 90.0f;
    }

    //==========================================================================
    std::array<float, 5> bandEdges (const Content& content)
    {
        return { 20.0f, rawValue (content, "x1"), rawValue (content, "x2"), rawValue (content, "x3"), 20000.0f };
    }

    float bandCentreFrequency (const std::array<float, 5>& edges, int band)
    {
        const auto a = (size_t) juce::jlimit (0, 3, band);
        return std::sqrt (edges[a] * edges[a + 1]);
    }

    juce::Point<float> bandGainHandleCentre (const Content& content, const std::array<float, 5>& edges, int band)
    {
        const float fc = bandCentreFrequency (edges, band);
        return { freqToX (fc), gainToY (content.responseAt (fc)) };
    }

    float thresholdLineY (const Content& content, int band)
    {
        return levelToY (content.bandValue (band, "thr") + content.thresholdOffset());
    }

    bool isEqDinBand (const Content& content, int band)
    {
        return (int) content.bandValue (band, "mode") == 2;
    }

    //==========================================================================
    float Content::bandValue (int band, const juce::String& word) const
    {
        return rawValue (*this, bandParamID (band, word));
    }

    float Content::thresholdOffset() const
    {
        return (50.0f - rawValue (*this, "zorvane")) * 0.24f;
    }

    int Content::hitTestCode (juce::Point<float> p) const
    {
        for (int a = 0; a < 4; ++a)
            for (int k = 0; k < 6; ++k)
                if (within (p, bandKnobCentre (a, k), bandKnobRadius + knobHitMargin))
                    return HitCode::bandKnob (a, k);

        for (const auto& k : outputKnobs)
            if (within (p, { k.x, k.y }, k.radius + knobHitMargin))
                return k.code;

        for (int a = 0; a < 4; ++a)
            for (int m = 0; m < 3; ++m)
                if (bandModeButtonBounds (a, m).contains (p))
                    return HitCode::bandMode (a, m);

        for (int a = 0; a < 4; ++a)
            for (int j = 0; j < 3; ++j)
                if (bandToggleBounds (a, j).contains (p))
                    return HitCode::bandToggle (a, j);

        for (int a = 0; a < 4; ++a)
            if (bandHeaderBounds (a).contains (p))
                return HitCode::bandHeader (a);

        for (int s = 0; s < 3; ++s)
            for (int o = 0; o < 3; ++o)
                if (outputSelectorOptionBounds (s, o).contains (p))
                    return HitCode::selector (s, o);

        for (int i = 0; i < 4; ++i)
            if (outputToggleBounds (i).contains (p))
                return HitCode::outputToggle (i);

        if (amountDownBounds().contains (p))
            return HitCode::AmountDown;

        if (amountUpBounds().contains (p))
            return HitCode::AmountUp;

        if (spectrumDisplayBounds().contains (p))
        {
            const int code = hitTestDisplay (*this, p);
            if (code != HitCode::None)
                return code;
        }

        if (resetPeaksBounds().contains (p))
            return HitCode::ResetPeaks;

        for (const auto& b : topBarButtons)
            if (b.bounds().contains (p))
                return b.code;

        for (int i = 0; i < 4; ++i)
            if (topBarButtonBounds (i).contains (p))
                return HitCode::source (i);

        if (listenButtonBounds().contains (p))
            return HitCode::Listen;

        if (bypassButtonBounds().contains (p))
            return HitCode::Bypass;

        if (mainMenuButtonBounds().contains (p))
            return HitCode::MainMenu;

        return HitCode::None;
    }
}

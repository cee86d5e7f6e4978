#include "editor/window/Content.h"

#include "editor/layout/Geometry.h"
#include "editor/window/MainMenu.h"
#include "editor/presets/PresetsMenu.h"
#include "processor/ZorvaneProcessor.h"

namespace zvui
{
    namespace
    {
        float plainValue (ZorvaneProcessor& processor, const juce::String& paramID)
        {
            if (auto* value = processor.parameters.getRawParameterValue (paramID))
                return value->load (std::memory_order_relaxed);

            return 0.0f;
        }

        float snappedNormalised (juce::RangedAudioParameter& parameter, float plain)
        {
            const auto& range = parameter.getNormalisableRange();
            return range.convertTo0to1 (range.snapToLegalValue (plain));
        }

        // Selectors and amount buttons: snap, normalise and notify inside one gesture.
        void setPlainDirect (ZorvaneProcessor& processor, const juce::String& paramID, float plain)
        {
            if (auto* parameter = processor.parameters.getParameter (paramID))
                setPlainValueWithGesture (*parameter, plain);
        }

        juce::String crossoverID (int index) { return "x" + juce::String (index + 1); }

        juce::MouseCursor::StandardCursorType cursorFor (int code)
        {
            if (code >= HitCode::Crossover && code <= HitCode::Crossover + 2)
                return juce::MouseCursor::LeftRightResizeCursor;

            if ((code >= HitCode::BandGainHandle && code <= HitCode::BandGainHandle + 3)
                || (code >= HitCode::ThresholdLine && code <= HitCode::ThresholdLine + 3))
                return juce::MouseCursor::UpDownResizeCursor;

            if (code == HitCode::None || (code >= HitCode::BandArea && code <= HitCode::BandArea + 3))
                return juce::MouseCursor::NormalCursor;

            return juce::MouseCursor::PointingHandCursor;
        }

        // The parameter a double-click resets or the wheel nudges at this code besides
        // the knobs; empty for none.
        juce::String doubleClickTarget (int code)
        {
            if (code >= HitCode::Crossover && code <= HitCode::Crossover + 2)
                return crossoverID (code - HitCode::Crossover);

            if (code >= HitCode::BandGainHandle && code <= HitCode::BandGainHandle + 3)
                return bandParamID (code - HitCode::BandGainHandle, "gain");

            return {};
        }

        juce::String wheelTarget (int code)
        {
            if (code >= HitCode::BandGainHandle && code <= HitCode::BandGainHandle + 3)
                return bandParamID (code - HitCode::BandGainHandle, "gain");

            if (code >= HitCode::BandArea && code <= HitCode::BandArea + 3)
                return bandParamID (code - HitCode::BandArea, "thr");

            return {};
        }
    }

    //==========================================================================
    void Content::selectBand (int band)
    {
        selectedBand = juce::jlimit (0, 3, band);
        processor->uiState.setProperty ("sel", selectedBand, nullptr);
    }

    void Content::toggleParameter (const juce::String& paramID)
    {
        beginUndoTransaction();
        processor->setPlainValueById (paramID, plainValue (*processor, paramID) > 0.5f ? 0.0f : 1.0f);
    }

    void Content::beginParamDrag (const juce::String& paramID)
    {
        beginUndoTransaction();

        if (auto* parameter = processor->parameters.getParameter (paramID))
        {
            dragParamID = paramID;
            parameter->beginChangeGesture();
        }
    }

    //==========================================================================
    void Content::mouseMove (const juce::MouseEvent& event)
    {
        lastMousePosition = event.position;
        hoverCode = hitTestCode (event.position);
        setMouseCursor (cursorFor (hoverCode));
    }

    void Content::mouseExit (const juce::MouseEvent&)
    {
        hoverCode = HitCode::None;
    }

    void Content::mouseDown (const juce::MouseEvent& event)
    {
        lastMousePosition = event.position;
        const int code = hitTestCode (event.position);

        dragCode = HitCode::None;
        dragParamID = {};

        const auto info = knobInfoForCode (code);

        if (info.paramID.isNotEmpty())
        {
            dragCode = code;
            beginParamDrag (info.paramID);
            if (auto* parameter = processor->parameters.getParameter (info.paramID))
                dragStartValue = parameter->getValue();
            dragStartY = event.position.y;

            if (HitCode::isBandKnob (code))
                selectBand ((code - HitCode::BandKnob) / 10);
        }
        else if (code >= HitCode::Crossover && code <= HitCode::Crossover + 2)
        {
            dragCode = code;
            beginParamDrag (crossoverID (code - HitCode::Crossover));
        }
        else if (code >= HitCode::BandGainHandle && code <= HitCode::BandGainHandle + 3)
        {
            const int band = code - HitCode::BandGainHandle;
            dragCode = code;
            selectBand (band);
            beginParamDrag (bandParamID (band, "gain"));
            dragStartValue = bandValue (band, "gain");
            dragStartY = event.position.y;
        }
        else if (code >= HitCode::ThresholdLine && code <= HitCode::ThresholdLine + 3)
        {
            const int band = code - HitCode::ThresholdLine;
            dragCode = code;
            selectBand (band);
            beginParamDrag (bandParamID (band, "thr"));
        }
        else if (code >= HitCode::BandArea && code <= HitCode::BandArea + 3)
        {
            selectBand (code - HitCode::BandArea);
        }
        else if (code >= HitCode::BandMode && code <= 339)
        {
            const int band = (code - HitCode::BandMode) / 10;
            beginUndoTransaction();
            processor->setPlainValueById (bandParamID (band, "mode"), (float) (code % 10));
            selectBand (band);
        }
        else if (code >= HitCode::BandToggle && code <= HitCode::BandToggle + 11)
        {
            static constexpr const char* words[3] = { "solo", "mute", "sc" };
            const int band = (code - HitCode::BandToggle) / 3;
            toggleParameter (bandParamID (band, words[(code - HitCode::BandToggle) % 3]));
            selectBand (band);
        }
        else if (code >= HitCode::BandHeader && code <= HitCode::BandHeader + 3)
        {
            selectBand (code - HitCode::BandHeader);
        }
        else if (code >= HitCode::Selector && code <= 422)
        {
            const int selectorIndex = (code - HitCode::Selector) / 10;
            beginUndoTransaction();
            setPlainDirect (*processor, outputSelectorIDs[selectorIndex], (float) (code % 10));
        }
        else if (code >= HitCode::OutputToggle && code <= HitCode::OutputToggle + 3)
        {
            toggleParameter (outputToggleIDs[code - HitCode::OutputToggle]);
        }
        else if (code == HitCode::AmountDown || code == HitCode::AmountUp)
        {
            beginUndoTransaction();
            const float step = code == HitCode::AmountDown ? -5.0f : 5.0f;
            setPlainDirect (*processor, "zorvane",
                            juce::jlimit (0.0f, 100.0f, plainValue (*processor, "zorvane") + step));
        }
        else if (code == HitCode::Undo)
        {
            undo();
        }
        else if (code == HitCode::Redo)
        {
            redo();
        }
        else if (code == HitCode::SlotA || code == HitCode::SlotB)
        {
            if (processor->activeAbSlot != code - HitCode::SlotA)
                switchAbSlot();
        }
        else if (code == HitCode::CopySlot)
        {
            copyToOtherAbSlot();
        }
        else if (code == HitCode::PreviousPreset || code == HitCode::NextPreset)
        {
            beginUndoTransaction();
            processor->presetManager->stepPreset (code == HitCode::PreviousPreset ? -1 : 1);
            processor->activeAbSlot = 0;
            clearAnalysis();
        }
        else if (code == HitCode::PresetMenu)
        {
            showPresetsMenu (*this);
        }
        else if (code >= HitCode::Source && code <= HitCode::Source + 3)
        {
            processor->applySourcePreset (code - HitCode::Source);
            clearAnalysis();
        }
        else if (code == HitCode::Listen)
        {
            toggleListen();
        }
        else if (code == HitCode::Bypass)
        {
            toggleParameter ("bypass");
        }
        else if (code == HitCode::MainMenu)
        {
            showMainMenu (*this);
        }
        else if (code == HitCode::ResetPeaks)
        {
            processor->resetPeaksRequested.store (true);
        }
    }

    void Content::mouseDrag (const juce::MouseEvent& event)
    {
        lastMousePosition = event.position;

        if (dragParamID.isEmpty())
            return;

        auto* parameter = processor->parameters.getParameter (dragParamID);
        if (parameter == nullptr)
            return;

        const float x = event.position.x;
        const float y = event.position.y;
        const bool fine = event.mods.isShiftDown();
        float normalised = 0.0f;

        if (dragCode >= HitCode::Crossover && dragCode <= HitCode::Crossover + 2)
        {
            const int index = dragCode - HitCode::Crossover;
            const float f = xToFreq (x);
            const float lo = index == 0 ? 30.0f : 1.25f * plainValue (*processor, crossoverID (index - 1));
            const float hi = index == 2 ? 16000.0f : plainValue (*processor, crossoverID (index + 1)) / 1.25f;
            normalised = snappedNormalised (*parameter, f < lo ? lo : juce::jmin (f, hi));
        }
        else if (dragCode >= HitCode::BandGainHandle && dragCode <= HitCode::BandGainHandle + 3)
        {
            const float gain = dragStartValue + (dragStartY - y) * 0.18947369f * (fine ? 0.25f : 1.0f);
            normalised = snappedNormalised (*parameter, juce::jlimit (-12.0f, 12.0f, gain));
        }
        else if (dragCode >= HitCode::ThresholdLine && dragCode <= HitCode::ThresholdLine + 3)
        {
            normalised = snappedNormalised (*parameter, juce::jlimit (-60.0f, 0.0f, yToLevel (y) - thresholdOffset()));
        }
        else
        {
            normalised = juce::jlimit (0.0f, 1.0f, dragStartValue + (dragStartY - y) * (fine ? 0.0012f : 0.005f));
        }

        parameter->setValueNotifyingHost (normalised);
    }

    void Content::mouseUp (const juce::MouseEvent& event)
    {
        // No move follows a release, so the hover look and the bubble would stay on the
        // control the press started on until the pointer moved again.
        lastMousePosition = event.position;
        hoverCode = hitTestCode (event.position);
        setMouseCursor (cursorFor (hoverCode));

        if (dragParamID.isNotEmpty())
        {
            // The drag's last values go into the drag's own undo step.
            processor->parameters.copyState();

            if (auto* parameter = processor->parameters.getParameter (dragParamID))
                parameter->endChangeGesture();
        }

        dragCode = HitCode::None;
        dragParamID = {};
    }

    void Content::mouseDoubleClick (const juce::MouseEvent& event)
    {
        const int code = hitTestCode (event.position);
        auto paramID = knobInfoForCode (code).paramID;
        if (paramID.isEmpty())
            paramID = doubleClickTarget (code);

        auto* parameter = paramID.isNotEmpty() ? processor->parameters.getParameter (paramID) : nullptr;
        if (parameter == nullptr)
            return;

        beginUndoTransaction();
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }

    void Content::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
    {
        const int code = hitTestCode (event.position);
        auto paramID = knobInfoForCode (code).paramID;
        if (paramID.isEmpty())
            paramID = wheelTarget (code);

        auto* parameter = paramID.isNotEmpty() ? processor->parameters.getParameter (paramID) : nullptr;
        if (parameter == nullptr)
            return;

        // A wheel step during a drag of the same parameter stays inside the drag's gesture.
        const bool ownGesture = paramID != dragParamID;

        if (ownGesture)
            parameter->beginChangeGesture();

        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, parameter->getValue() + wheel.deltaY * 0.05f));

        if (ownGesture)
            parameter->endChangeGesture();
    }
}

#include "editor/paint/Formatting.h"
#include "editor/layout/Geometry.h"
#include "editor/paint/PainterSupport.h"
#include "editor/paint/Toolkit.h"

namespace zvui
{
    namespace
    {
        const char* const sourceLabels[4] = { "VOZ", "INSTR", "DRUMS", "MASTER" };

        const juce::Colour litSourceFill { 0xff2a2631 };
        const juce::Colour idleListenFill { 0xff1d1622 };

        juce::Colour hoverBright (bool hovered)
        {
            return hovered ? Palette::textPrimary : Palette::textMuted;
        }
    }

    void Content::paintTopBar (juce::Graphics& g)
    {
        using namespace painter;

        // What the parts that follow only the state and the pointer read.
        std::vector<float> key {
            processor->undoManager.canUndo() ? 1.0f : 0.0f,
            processor->undoManager.canRedo() ? 1.0f : 0.0f,
            (float) processor->activeAbSlot,
            raw (*this, "source"), raw (*this, "os"), raw (*this, "bypass"),
            (float) processor->getLatencySamples(), (float) processor->currentSampleRate,
            listening ? 1.0f : 0.0f,
            (float) hoverCode
        };

        // The preset name character by character (each code point is exact as a float),
        // so that no two names can share a key.
        if (processor->presetManager != nullptr)
            for (auto c : processor->presetManager->currentName)
                key.push_back ((float) c);

        drawThroughSectionLayer (g, topBarLayer, staticLayer, staticLayerScale, sectionLayerAreas()[TopBarLayer],
                                 std::move (key), [this] (juce::Graphics& layer) { paintTopBarControls (layer); });

        // The listen button's dot: steady while listening, else pulsing.
        const auto r = listenButtonBounds();
        g.setColour (Palette::accentLight.withAlpha (listening ? (juce::uint8) 0xff : listenDotAlpha (elapsedSeconds)));
        g.fillEllipse (r.getX() + 14.0f, r.getCentreY() - 3.5f, 7.0f, 7.0f);

        // "GUARDADO" for a moment after a copy or a save.
        if (juce::Time::getMillisecondCounter() < savedToastUntilMs)
            drawLabel (g, "GUARDADO", { 475.0f, 62.0f, 233.0f, 10.0f }, medium (*this, 8.0f), Palette::accentLight,
                       juce::Justification::centred, 0.2f);
    }

    void Content::paintTopBarControls (juce::Graphics& g)
    {
        using namespace painter;

        // Undo and redo: dim when there is nothing to undo or redo.
        const auto historyColour = [this] (bool available, int code)
        {
            if (! available)
                return Palette::textDim;

            return Palette::textCaption.withAlpha ((juce::uint8) (isHovered (*this, code) ? 0xff : 0xcc));
        };

        drawIcon (g, undoButtonBounds(), Icon::Undo, historyColour (processor->undoManager.canUndo(), HitCode::Undo));
        drawIcon (g, redoButtonBounds(), Icon::Redo, historyColour (processor->undoManager.canRedo(), HitCode::Redo));

        // A/B comparison and the copy to the other slot.
        drawPillButton (g, slotAButtonBounds(), "A", processor->activeAbSlot == 0, isHovered (*this, HitCode::SlotA), 12.0f);
        drawPillButton (g, slotBButtonBounds(), "B", processor->activeAbSlot == 1, isHovered (*this, HitCode::SlotB), 12.0f);
        drawIcon (g, copySlotButtonBounds(), Icon::Copy, hoverBright (isHovered (*this, HitCode::CopySlot)));

        // Preset name between the step arrows.
        drawLabel (g, juce::String::charToString ((juce::juce_wchar) 0x2039), previousPresetBounds(), light (*this, 22.0f),
                   hoverBright (isHovered (*this, HitCode::PreviousPreset)), juce::Justification::centred, 0.0f);
        drawLabel (g, juce::String::charToString ((juce::juce_wchar) 0x203a), nextPresetBounds(), light (*this, 22.0f),
                   hoverBright (isHovered (*this, HitCode::NextPreset)), juce::Justification::centred, 0.0f);

        const auto presetName = processor->presetManager != nullptr ? processor->presetManager->currentName : juce::String();
        drawLabel (g, presetName, presetBoxBounds().reduced (30.0f, 0.0f), mono (*this, 11.5f),
                   Palette::textPrimary.withAlpha ((juce::uint8) (isHovered (*this, HitCode::PresetMenu) ? 0xff : 0xe6)),
                   juce::Justification::centred, 0.0f);

        // Source buttons.
        const auto source = (int) raw (*this, "source");
        for (int i = 0; i < 4; ++i)
        {
            const auto bounds = topBarButtonBounds (i);
            auto labelColour = Palette::textSecondary.withAlpha ((juce::uint8) (isHovered (*this, HitCode::source (i)) ? 0xff : 0xd9));

            if (source == i)
            {
                g.setColour (litSourceFill);
                g.fillRoundedRectangle (bounds.getX() + 1.0f, 27.0f, bounds.getWidth() - 2.0f, 30.0f, 5.0f);
                g.setColour (Palette::accentViolet);
                g.fillRect (bounds.getX() + 6.0f, 55.0f, bounds.getWidth() - 12.0f, 2.0f);
                labelColour = Palette::textPrimary;
            }

            drawLabel (g, sourceLabels[i], bounds, medium (*this, 10.0f), labelColour, juce::Justification::centred, 0.16f);
        }

        // Listen button: violet while listening, else dark (its dot follows the tick time).
        {
            const auto r = listenButtonBounds();
            const bool hovered = isHovered (*this, HitCode::Listen);

            g.setColour (listening ? Palette::accentViolet : idleListenFill);
            g.fillRoundedRectangle (r, 6.0f);
            g.setColour (Palette::accentViolet.withAlpha ((juce::uint8) (listening || hovered ? 0xff : 0xcc)));
            g.drawRoundedRectangle (r.reduced (0.5f), 6.0f, 1.2f);

            drawLabel (g, listening ? "ESCUCHANDO" : "ESCUCHAR", r.withTrimmedLeft (28.0f), medium (*this, 11.0f),
                       Palette::textPrimary, juce::Justification::centredLeft, 0.2f);
        }

        // Oversampling and latency readouts.
        {
            const auto readouts = latencyReadoutBounds();
            drawLabel (g, oversamplingReadoutText (raw (*this, "os")), readouts.withHeight (18.0f), medium (*this, 8.5f),
                       Palette::textMuted, juce::Justification::centredRight, 0.18f);
            drawLabel (g, latencyReadoutText (processor->getLatencySamples(), processor->currentSampleRate),
                       readouts.withTrimmedTop (18.0f), medium (*this, 8.5f), Palette::textMuted,
                       juce::Justification::centredRight, 0.18f);
        }

        // Bypass and main menu.
        const auto bypassColour = isOn (*this, "bypass") ? Palette::warning
                                                         : (isHovered (*this, HitCode::Bypass) ? Palette::textPrimary : Palette::accentLight);
        drawIcon (g, bypassButtonBounds(), Icon::Power, bypassColour);
        drawIcon (g, mainMenuButtonBounds(), Icon::More,
                  isHovered (*this, HitCode::MainMenu) ? Palette::textPrimary : Palette::textSecondary);
    }
}

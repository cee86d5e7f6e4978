#include "editor/presets/PresetsMenu.h"

#include "editor/window/Content.h"
#include "editor/layout/Geometry.h"
#include "processor/ZorvaneProcessor.h"

namespace zvui
{
    juce::PopupMenu buildPresetsMenu (const PresetManager& manager, const juce::Array<juce::File>& userFiles)
    {
        const auto current = manager.currentName;
        juce::PopupMenu menu;

        menu.addSectionHeader (utf8Text ("DE F\xc3\x81" "BRICA"));
        for (int i = 0; i < (int) manager.factoryPresets.size(); ++i)
        {
            const auto& name = manager.factoryPresets[(size_t) i].name;
            menu.addItem (firstFactoryPresetItem + i, name, true, name == current);
        }

        if (! userFiles.isEmpty())
        {
            menu.addSectionHeader ("MIS PRESETS");
            for (int i = 0; i < userFiles.size(); ++i)
            {
                const auto name = userFiles.getReference (i).getFileNameWithoutExtension();
                menu.addItem (firstUserPresetItem + i, name, true, name == current);
            }
        }

        menu.addSeparator();
        menu.addItem (savePresetItem, utf8Text ("Guardar preset\xe2\x80\xa6"), true, false);
        menu.addItem (openPresetsFolderItem, "Abrir la carpeta de presets", true, false);
        return menu;
    }

    void showPresetsMenu (Content& content)
    {
        auto files = content.processor->presetManager->getUserPresetFiles();
        auto menu = buildPresetsMenu (*content.processor->presetManager, files);

        // The preset box is in design units, the content's own coordinates; on screen it follows the scale.
        const auto options = juce::PopupMenu::Options()
                                 .withTargetScreenArea (content.localAreaToGlobal (presetBoxBounds().toNearestInt()))
                                 .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);

        // The editor may close while the menu is open: then the choice does nothing.
        juce::Component::SafePointer<Content> safeContent (&content);
        menu.showMenuAsync (options, [safeContent, files] (int result)
        {
            if (auto* c = safeContent.getComponent())
                handlePresetsMenuResult (*c, result, files);
        });
    }

    void handlePresetsMenuResult (Content& content, int result, const juce::Array<juce::File>& userFiles)
    {
        auto& processor = *content.processor;
        auto& manager = *processor.presetManager;

        if (result <= 0 || result > openPresetsFolderItem)
            return;

        if (result == savePresetItem)
        {
            showSavePresetDialog (content);
            return;
        }

        if (result == openPresetsFolderItem)
        {
            manager.getPresetsFolder().startAsProcess();
            return;
        }

        content.beginUndoTransaction();

        if (result < firstUserPresetItem)
            manager.applyPreset (result - firstFactoryPresetItem);
        else
            manager.loadPresetFile (userFiles[result - firstUserPresetItem]);   // past the end: no file, no load

        // Slot A becomes the active one (both slots keep their contents); the analysis no longer applies.
        processor.activeAbSlot = 0;
        content.clearAnalysis();
    }

    juce::AlertWindow* showSavePresetDialog (Content& content)
    {
        auto* dialog = new juce::AlertWindow ("Guardar preset", "Nombre del preset:",
                                              juce::MessageBoxIconType::NoIcon, &content);
        dialog->addTextEditor ("name", content.processor->presetManager->currentName, {}, false);
        dialog->addButton ("Guardar", 1, juce::KeyPress (juce::KeyPress::returnKey));
        dialog->addButton ("Cancelar", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        // The callback runs before the dialog is deleted, so it can still read the typed name.
        juce::Component::SafePointer<Content> safeContent (&content);
        dialog->enterModalState (true, juce::ModalCallbackFunction::create ([safeContent, dialog] (int result)
        {
            savePresetFromDialog (result, safeContent, dialog);
        }), true);

        return dialog;
    }
}

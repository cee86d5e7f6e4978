#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PresetManager;

namespace zvui
{
    class Content;

    // Item IDs of the presets menu.
    enum PresetsMenuItem
    {
        firstFactoryPresetItem = 1,    // factory preset i is item 1 + i
        firstUserPresetItem = 1000,    // user preset file i is item 1000 + i
        savePresetItem = 5000,
        openPresetsFolderItem = 5001
    };

    // The presets menu: the factory presets, the given user preset files and the
    // two commands, the current preset ticked wherever its name appears.
    juce::PopupMenu buildPresetsMenu (const PresetManager& manager, const juce::Array<juce::File>& userFiles);

    // Builds the menu from the presets folder as it is now and shows it below the
    // preset box; the choice goes to handlePresetsMenuResult with that same list.
    void showPresetsMenu (Content& content);

    // What a choice of the menu does. userFiles is the list the menu was built
    // from; result is the item ID, 0 or less when the menu was dismissed.
    void handlePresetsMenuResult (Content& content, int result, const juce::Array<juce::File>& userFiles);

    // Opens the "Guardar preset" dialog (asynchronously modal, deleted when
    // dismissed) with the current preset name typed in, and returns it.
    juce::AlertWindow* showSavePresetDialog (Content& content);

    // Completion callback of the save dialog: on result 1, writes the current
    // settings to the presets folder under the typed name (UserPresets.cpp).
    void savePresetFromDialog (int result, juce::Component::SafePointer<Content> content, juce::AlertWindow* dialog);
}

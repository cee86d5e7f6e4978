#include "PresetManager.h"

#include "Settings.h"

juce::File PresetManager::getPresetsFolder() const
{
    auto folder = getSettingsFolder().getChildFile ("Presets");
    folder.createDirectory();   // a failed creation shows as an empty list
    return folder;
}

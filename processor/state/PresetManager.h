#pragma once

#include "processor/state/FactoryPresets.h"

// Sets one parameter to a plain value (snapped to its range) as one host-visible
// gesture. A NaN or infinite value is ignored: the parameter keeps its value.
void setPlainValueWithGesture (juce::RangedAudioParameter& parameter, float plainValue);

// The processor's preset object: the factory presets, the IDs presets never touch
// and the name of the current preset. Message thread only.
class PresetManager
{
public:
    // Current name starts as "Default"; excludedIDs starts empty.
    PresetManager (juce::AudioProcessorValueTreeState& parameterState, std::vector<FactoryPreset> presets);

    // Resets every non-excluded parameter to its default, then sets the factory
    // preset's values. Indices outside the list are ignored.
    void applyPreset (int index);

    // True when id is one of excludedIDs (exact, case-sensitive).
    bool isExcluded (const juce::String& id) const;

    // User preset files, ".qubp" in the settings folder's "Presets" (editor side,
    // defined in editor/presets/UserPresets.cpp).
    juce::File getPresetsFolder() const;
    juce::Array<juce::File> getUserPresetFiles() const;
    bool loadPresetFile (const juce::File& file);
    void stepPreset (int step);
    int findCurrentPresetIndex (const juce::Array<juce::File>& userFiles) const;

    juce::StringArray excludedIDs;
    juce::AudioProcessorValueTreeState& parameters;
    std::vector<FactoryPreset> factoryPresets;
    juce::String currentName { "Default" };

private:
    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
